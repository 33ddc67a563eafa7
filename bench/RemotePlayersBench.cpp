// What a remote player costs on this desktop: a tap broadcast by another player's room manager to
// the frame that shows it in that player's window here (a real backend over loopback, the real
// application objects, windows on the X display), and the memory and idle CPU of each remote window.
#include "App/AppDelegate.h"
#include "App/FloatingWindow.h"
#include "App/LaunchAtLoginManager.h"
#include "App/RemotePlayerWindows.h"
#include "App/WindowGeometry.h"
#include "BackendLauncher.h"
#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/AppConfig.h"
#include "Platform/HttpAccess.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <malloc.h>
#include <QFile>
#include <QQuickWindow>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One player's side: a profile, its managers and, when shown, the application's delegate.
struct Side {
    explicit Side(const QString& url, const QByteArray& key, const QString& name)
        : client(url, QString::fromUtf8(key))
    {
        config.backendURL = url;
        config.anonKey = QString::fromUtf8(key);
        names.setPlayerName(name);
        rewards.markFreeLootBoxClaimed();
    }
    AppDelegate& show()
    {
        delegate = std::make_unique<AppDelegate>(AppDelegate::Services{tracker, rewards, skins, realtime, preferences, notifications,
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/wumpets"), lootBoxes, cloud, http, names, launchAtLogin,
            SecureRandom::shared(), config});
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    QTemporaryDir dir;
    AppConfig config;
    HttpAccess http;
    NotificationCenter notifications;
    Preferences preferences{dir.filePath("preferences.sqlite3")};
    CloudSkinService cloud{config, http, SystemClock::shared(), dir.filePath("SkinCache")};
    SkinManager skins{preferences, cloud, http, notifications, dir.filePath("CustomSkins"), {}};
    RewardManager rewards{preferences, SystemClock::shared(), SecureRandom::shared(), http, QString()};
    ActivityTracker tracker{preferences, SystemClock::shared(), rewards};
    RealtimeClient client;
    PlayerNameManager names{preferences, SecureRandom::shared()};
    RealtimeManager realtime{client, preferences, skins, names, SecureRandom::shared()};
    LootBoxService lootBoxes{cloud, SecureRandom::shared(), SystemClock::shared()};
    LaunchAtLoginManager launchAtLogin{dir.filePath("autostart"), QStringLiteral("/usr/bin/wumpets")};
    std::unique_ptr<AppDelegate> delegate;
};

// The room and window lines the application prints go to /dev/null while measuring.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        m_null = ::open("/dev/null", O_WRONLY);
        ::dup2(m_null, STDOUT_FILENO);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        ::close(m_null);
    }

private:
    int m_saved;
    int m_null;
};

void BM_RemoteTapToPicture(benchmark::State& state)
{
    BackendLauncher backend;
    Side here(backend.url, backend.key, QStringLiteral("Here"));
    Side there(backend.url, backend.key, QStringLiteral("There"));
    QuietStdout quiet;
    AppDelegate& delegate = here.show();
    for (Side* side : {&here, &there}) {
        auto task = side->realtime.joinRoom(QStringLiteral("BNCH"));
        waitUntil([&] { return task.isReady(); }, 10000);
    }
    const QString remoteId = there.realtime.localPlayerId();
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
        waitUntil([] { return false; }, 20);
        const int before = frames;
        const qint64 start = clock.nsecsElapsed();
        there.realtime.broadcastEvent(left ? WumpetsEvent::tapLeft : WumpetsEvent::tapRight);
        left = !left;
        waitUntil([&] { return frames > before; }, 2000);
        latenciesUs.push_back(double(clock.nsecsElapsed() - start) / 1000.0);
    }
    reportPercentiles(state, latenciesUs);
}
BENCHMARK(BM_RemoteTapToPicture)->Iterations(300)->Unit(benchmark::kMicrosecond);

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

double cpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The process's CPU use while idle for the given time, in percent of one core.
double idleCpuPercent(int ms)
{
    const double start = cpuSeconds();
    waitUntil([] { return false; }, ms);
    return 100 * (cpuSeconds() - start) / (ms / 1000.0);
}

// The idle cost of what open() puts on the screen: resident memory and CPU over the state before.
struct IdleCost {
    double kib;
    double cpuPercent;
};

IdleCost idleCostOf(const std::function<void()>& open, const std::function<void()>& close)
{
    waitUntil([] { return false; }, 1500);
    const qint64 before = residentKiB();
    const double idleBefore = idleCpuPercent(5000);
    open();
    waitUntil([] { return false; }, 1500);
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
                {here.skins, here.preferences, here.http, QCoreApplication::applicationDirPath() + QStringLiteral("/../share/wumpets"),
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
