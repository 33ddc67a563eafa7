// What a remote player costs on this desktop: a tap broadcast by another player's room manager to
// the frame that shows it in that player's window here (a real backend over loopback, the real
// application objects, windows on the X display), and the memory and idle CPU of each remote window.
#include "App/FloatingWindow.h"
#include "App/RemotePlayerWindows.h"
#include "App/WindowGeometry.h"
#include "BackendLauncher.h"
#include "DesktopSide.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <malloc.h>

namespace {

void BM_RemoteTapToPicture(benchmark::State& state)
{
    BackendLauncher backend;
    Side here(backend.url, backend.key, QStringLiteral("Here"));
    Side there(backend.url, backend.key, QStringLiteral("There"));
    QuietStdout quiet;
    AppDelegate& delegate = here.show();
    for (Side* side : {&here, &there}) {
        auto task = side->objects.realtime.joinRoom(QStringLiteral("BNCH"));
        waitUntil([&] { return task.isReady(); }, 10000);
    }
    const QString remoteId = there.objects.realtime.localPlayerId();
    if (!waitUntil([&] { return delegate.remotePlayers().window(remoteId) != nullptr; }, 10000)) {
        state.SkipWithError("the remote player's window did not open");
        return;
    }
    FloatingWindow* window = delegate.remotePlayers().window(remoteId);
    CharacterSprite* sprite = delegate.remotePlayers().scene(remoteId)->characterSprite();
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    waitUntil([&] { return frames > 0; }, 5000);

    std::vector<double> latenciesUs;
    QElapsedTimer clock;
    clock.start();
    bool left = true;
    for (auto _ : state) {
        waitUntil([&] { return sprite->currentState() == CharacterSprite::AnimationState::idle; }, 2000);
        runEventsFor(20);
        const int before = frames;
        const qint64 start = clock.nsecsElapsed();
        there.objects.realtime.broadcastEvent(left ? WumpetsEvent::tapLeft : WumpetsEvent::tapRight);
        left = !left;
        waitUntil([&] { return frames > before; }, 2000);
        latenciesUs.push_back(double(clock.nsecsElapsed() - start) / 1000.0);
    }
    reportPercentiles(state, latenciesUs);
}
BENCHMARK(BM_RemoteTapToPicture)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The idle cost of what open() puts on the screen: resident memory and CPU over the state before.
struct IdleCost {
    double kib;
    double cpuPercent;
};

IdleCost idleCostOf(const std::function<void()>& open, const std::function<void()>& close)
{
    runEventsFor(1500);
    const qint64 before = residentKiB();
    const double idleBefore = idleCpuPercent(5000);
    open();
    runEventsFor(1500);
    const IdleCost cost{double(residentKiB() - before), idleCpuPercent(5000) - idleBefore};
    close();
    return cost;
}

// Twelve remote players against the anchor: the same twelve characters (the same view, scenes and
// skin) in one window of one engine, the least the toolkit needs to draw them.
void BM_RemoteWindowCost(benchmark::State& state)
{
    Side here(QStringLiteral("http://127.0.0.1:9"), "key", QStringLiteral("Here"));
    QuietStdout quiet;
    AppDelegate& delegate = here.show();
    const int count = RemotePlayerWindows::maxWindows;
    QList<RoomPlayer> room;
    for (int i = 0; i < count; ++i)
        room.append(RoomPlayer{QStringLiteral("remote-%1").arg(i), QStringLiteral("Player %1").arg(i), QStringLiteral("cat"), std::nullopt,
            std::nullopt, WumpetsEvent::idle});
    const auto openRoom = [&] { delegate.updateRemotePlayerWindows(room); };
    const auto emptyRoom = [&] { delegate.updateRemotePlayerWindows({}); };

    std::unique_ptr<QQuickView> anchor;
    QList<QObject*> scenes;
    const auto openAnchor = [&] {
        anchor = std::make_unique<QQuickView>();
        anchor->setColor(Qt::transparent);
        anchor->engine()->addImportPath(QStringLiteral("qrc:/"));
        const double side = WindowGeometry::defaultSize;
        for (const RoomPlayer& player : std::as_const(room))
            scenes.append(new RemoteCharacterScene(QSizeF(side, side),
                {here.objects.skins, here.objects.preferences, here.objects.http,
                    QCoreApplication::applicationDirPath() + QStringLiteral("/../share/wumpets"),
                    here.dir.filePath(QStringLiteral("Hats"))},
                player, anchor.get()));
        anchor->setInitialProperties({{QStringLiteral("scenes"), QVariant::fromValue(scenes)}, {QStringLiteral("side"), side}});
        anchor->setSource(QUrl::fromLocalFile(QStringLiteral(BENCH_DIR "/TwelveInOneWindow.qml")));
        anchor->show();
    };
    const auto closeAnchor = [&] {
        anchor.reset();
        scenes.clear();
        malloc_trim(0);
    };

    for (auto _ : state) {
        // Each once to warm up (the first also compiles the view), then measured.
        idleCostOf(openRoom, emptyRoom);
        idleCostOf(openAnchor, closeAnchor);
        const IdleCost windows = idleCostOf(openRoom, emptyRoom);
        const IdleCost oneWindow = idleCostOf(openAnchor, closeAnchor);
        state.counters["extra_MB_12_windows"] = windows.kib / 1024;
        state.counters["extra_MB_one_window"] = oneWindow.kib / 1024;
        state.counters["extra_MB_goal"] = 15;
        state.counters["cpu_pct_12_windows"] = windows.cpuPercent;
        state.counters["cpu_pct_one_window"] = oneWindow.cpuPercent;
        state.counters["cpu_ratio"] = windows.cpuPercent / std::max(0.01, oneWindow.cpuPercent);
        state.counters["cpu_ratio_goal"] = 1.2;
    }
}
BENCHMARK(BM_RemoteWindowCost)->Iterations(1)->Unit(benchmark::kMillisecond);

}
