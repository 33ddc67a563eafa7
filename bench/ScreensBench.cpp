// What the screens keep after use: the process's memory after opening and closing the popup, the
// settings window and the tray popover twenty times each and waiting a minute, against its memory
// after the start; and how soon a released screen shows its first frame again.
#include "App/PopupWindow.h"
#include "DesktopSide.h"

#include <QElapsedTimer>
#include <QQuickWindow>

namespace {

// Each entry pairs a name, used as the suffix of the counter keys, with how to open and close that
// screen and how to reach its window. The popup opens and closes with the same toggle. The window
// accessor may return null once the screen has been released.
struct Screen {
    const char* name;
    std::function<void(AppDelegate&)> open;
    std::function<void(AppDelegate&)> close;
    std::function<QQuickWindow*(AppDelegate&)> window;
};

// The list is built once, as a function-local static, and returned by reference. Both loops in
// BM_ScreensReleased walk it in the same order: popup, settings, popover.
const std::vector<Screen>& screens()
{
    static const std::vector<Screen> all{
        {"popup", [](AppDelegate& d) { d.toggleCharacterPopup(); }, [](AppDelegate& d) { d.toggleCharacterPopup(); },
            [](AppDelegate& d) -> QQuickWindow* { return d.characterPopupWindow(); }},
        {"settings", [](AppDelegate& d) { d.openSettings(); }, [](AppDelegate& d) { d.settingsWindow()->close(); },
            [](AppDelegate& d) -> QQuickWindow* { return d.settingsWindow(); }},
        {"popover", [](AppDelegate& d) { d.togglePopover(); }, [](AppDelegate& d) { d.popoverWindow()->hide(); },
            [](AppDelegate& d) -> QQuickWindow* { return d.popoverWindow(); }},
    };
    return all;
}

// Opens the screen and returns the time to its first frame, in milliseconds.
double openAndTime(AppDelegate& delegate, const Screen& screen)
{
    // The clock starts before open(), so the time covers the open call's own work as well as the
    // wait for the first frame.
    QElapsedTimer clock;
    clock.start();
    bool drawn = false;
    screen.open(delegate);
    // The connection is made only after open(), because the window may not exist until open()
    // creates it. If no frame arrives within 5 s, the elapsed time is still returned, at about
    // 5000 ms.
    const QMetaObject::Connection connection
        = QObject::connect(screen.window(delegate), &QQuickWindow::frameSwapped, [&] { drawn = true; });
    waitUntil([&] { return drawn; }, 5000);
    // Disconnecting stops later frames of the same window from writing to this call's local flag
    // after it has returned.
    QObject::disconnect(connection);
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_ScreensReleased(benchmark::State& state)
{
    Side here(QStringLiteral("http://127.0.0.1:9"), "key", QStringLiteral("Here"));
    QuietStdout quiet;
    AppDelegate& delegate = here.show();
    for (auto _ : state) {
        // Two seconds of events let startup work settle before the baseline is read.
        runEventsFor(2000);
        const qint64 start = residentKiB();
        const qint64 startAnon = statusKiB("RssAnon");
        for (const Screen& screen : screens()) {
            state.counters[std::string("first_open_ms_") + screen.name] = openAndTime(delegate, screen);
            screen.close(delegate);
            // The loop starts at 1, so together with the timed first open each screen is opened
            // and closed 20 times.
            for (int i = 1; i < 20; ++i) {
                openAndTime(delegate, screen);
                screen.close(delegate);
            }
        }
        // "kept" is read half a second after the last close, and "released" is read after a
        // further minute. That separates what is freed soon from what is held.
        runEventsFor(500);
        const qint64 kept = residentKiB();
        runEventsFor(60000);
        const qint64 released = residentKiB();
        state.counters["MB_anon_over_start_a_minute_later"] = double(statusKiB("RssAnon") - startAnon) / 1024;
        state.counters["MB_over_start_after_use"] = double(kept - start) / 1024;
        state.counters["MB_over_start_a_minute_later"] = double(released - start) / 1024;
        state.counters["MB_over_start_goal"] = 3;
        for (const Screen& screen : screens()) {
            // A reopen is timed only when the window pointer is null, meaning the screen was torn
            // down. A counter of -1 records that it was kept.
            const bool released = screen.window(delegate) == nullptr;
            state.counters[std::string("reopen_ms_") + screen.name] = released ? openAndTime(delegate, screen) : -1;
            screen.close(delegate);
        }
        state.counters["reopen_ms_goal"] = 100;
    }
}
BENCHMARK(BM_ScreensReleased)->Iterations(1)->Unit(benchmark::kMillisecond);

}
