#pragma once

#include <QQuickWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// For start-up measurements: when WUMPETS_LAUNCH_NS holds the wall clock (CLOCK_REALTIME, in ns)
// of the moment the process was launched, the window's first frame prints how long after it came.
// Header-only, so that the bare window the benchmarks compare against uses the same measure
// without linking anything of ours.
namespace FirstFrameReport {

inline void watch(QQuickWindow& window)
{
    const char* launched = std::getenv("WUMPETS_LAUNCH_NS");
    if (!launched)
        return;
    const long long launchNs = std::atoll(launched);
    // Direct: the frame is reported the moment it is swapped, whichever thread swaps it.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [launchNs] {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            const double ms = double(now.tv_sec * 1'000'000'000LL + now.tv_nsec - launchNs) / 1e6;
            std::printf("First frame %.1f ms after launch\n", ms);
            std::fflush(stdout);
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

}
