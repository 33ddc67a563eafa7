// One tap from a player's broadcastEvent to the peer's onRemoteEvent: two full room managers
// in one room on a real wumpets-backend over loopback.
#include "BackendLauncher.h"
#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "PeerLauncher.h"
#include "Platform/AppConfig.h"
#include "Platform/HttpAccess.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"
#include "Rewards/RewardManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Player {
    Player(const QString& url, const QString& key, const QString& name)
        : client(url, key)
    {
        config.backendURL = url;
        config.anonKey = key;
        names.setPlayerName(name);
    }
    Player(const BackendLauncher& backend, const QString& name)
        : Player(backend.url, QString::fromUtf8(backend.key), name)
    {
    }

    QTemporaryDir dir;
    AppConfig config;
    HttpAccess http;
    NotificationCenter notifications;
    Preferences preferences{dir.filePath("preferences.sqlite3")};
    CloudSkinService cloud{config, http, SystemClock::shared(), dir.filePath("SkinCache")};
    SkinManager skins{preferences, cloud, http, notifications, dir.filePath("CustomSkins"), {}};
    RealtimeClient client;
    PlayerNameManager names{preferences, SecureRandom::shared()};
    RealtimeManager manager{client, preferences, skins, names, SecureRandom::shared()};
};

void join(Player& player)
{
    auto task = player.manager.joinRoom(QStringLiteral("BNCH"));
    waitUntil([&] { return task.isReady(); }, 10000);
}

void BM_TapLatency(benchmark::State& state)
{
    BackendLauncher backend;
    Player sender(backend, QStringLiteral("Sender"));
    Player receiver(backend, QStringLiteral("Receiver"));
    join(sender);
    join(receiver);
    waitUntil([&] { return sender.manager.players().size() == 2 && receiver.manager.players().size() == 2; }, 10000);

    std::optional<QuietStdout> quiet(std::in_place);
    int received = 0;
    receiver.manager.onRemoteEvent = [&](const QString&, WumpetsEvent) { ++received; };
    std::vector<double> latenciesUs;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        const int before = received;
        const qint64 start = clock.nsecsElapsed();
        sender.manager.broadcastEvent(WumpetsEvent::tapLeft);
        waitUntil([&] { return received > before; }, 5000);
        latenciesUs.push_back(double(clock.nsecsElapsed() - start) / 1000.0);
    }
    quiet.reset();
    reportPercentiles(state, latenciesUs);
}
BENCHMARK(BM_TapLatency)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A local key press, from the press to its record in the store, while another member's taps
// arrive at 1,000 a second: the room's work must never hold counting back by more than a frame.
void BM_KeyPressDuringTapFlood(benchmark::State& state)
{
    BackendLauncher backend({QStringLiteral("--realtime-message-rate"), QStringLiteral("5000")});
    Player flood(backend, QStringLiteral("Flood"));
    Player typist(backend, QStringLiteral("Typist"));
    join(flood);
    join(typist);
    waitUntil([&] { return flood.manager.players().size() == 2 && typist.manager.players().size() == 2; }, 10000);
    RewardManager rewards(typist.preferences, SystemClock::shared(), SecureRandom::shared(), typist.http, QString());
    ActivityTracker tracker(typist.preferences, SystemClock::shared());
    rewards.earnFrom(tracker);

    std::optional<QuietStdout> quiet(std::in_place);
    int received = 0;
    typist.manager.onRemoteEvent = [&](const QString&, WumpetsEvent) { ++received; };
    QTimer taps;
    taps.setInterval(10);
    QObject::connect(&taps, &QTimer::timeout, [&] {
        for (int i = 0; i < 10; ++i)
            flood.manager.broadcastEvent(i % 2 ? WumpetsEvent::tapRight : WumpetsEvent::tapLeft);
    });
    taps.start();
    runEventsFor(500); // the flood under way

    std::vector<double> latenciesUs;
    QElapsedTimer clock;
    clock.start();
    const int receivedBefore = received;
    const qint64 floodStart = clock.elapsed();
    for (auto _ : state) {
        // The press takes the road a real one does: queued on the main loop behind whatever waits.
        const qint64 start = clock.nsecsElapsed();
        qint64 recorded = 0;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                tracker.recordKeystroke();
                recorded = clock.nsecsElapsed();
            },
            Qt::QueuedConnection);
        waitUntil([&] { return recorded != 0; }, 5000);
        latenciesUs.push_back(double(recorded - start) / 1000.0);
        runEventsFor(20); // typing pace
    }
    const double seconds = double(clock.elapsed() - floodStart) / 1000.0;
    taps.stop();
    quiet.reset();
    reportPercentiles(state, latenciesUs);
    state.counters["taps_per_s"] = double(received - receivedBefore) / seconds;
}
BENCHMARK(BM_KeyPressDuringTapFlood)->Iterations(150)->Unit(benchmark::kMicrosecond);

// A local key press, from the press to its record in the store, while a hostile server floods
// the room: broadcasts from ids not in the room (0), pings it never reads the answers to (1),
// messages just under the client's bound of 2 MiB back to back (2), each as fast as the client
// takes them, or 500 members joining at once and leaving again every half second (3). Also the
// most memory the process held meanwhile.
void BM_KeyPressUnderHostileServer(benchmark::State& state)
{
    static const char* const modes[] = {"broadcasts", "pings", "big", "members"};
    const PeerLauncher server = PeerLauncher::node(QStringLiteral("hostile-server.mjs"), {QString::fromLatin1(modes[state.range(0)])});
    Player typist(QStringLiteral("http://127.0.0.1:%1").arg(server.port), QStringLiteral("key"), QStringLiteral("Typist"));
    std::optional<QuietStdout> quiet(std::in_place);
    join(typist);
    RewardManager rewards(typist.preferences, SystemClock::shared(), SecureRandom::shared(), typist.http, QString());
    ActivityTracker tracker(typist.preferences, SystemClock::shared());
    rewards.earnFrom(tracker);
    const qint64 rssBefore = statusKiB();
    qint64 rssPeak = rssBefore;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { rssPeak = std::max(rssPeak, statusKiB()); });
    sampler.start(10);
    runEventsFor(500); // the flood under way

    // Presses come from another thread at the typing pace, as the X server's do: whatever the main
    // loop is busy with when one arrives, the press waits for it.
    std::vector<double> latenciesUs;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        std::atomic<qint64> start = 0;
        qint64 recorded = 0;
        std::thread presser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            start = clock.nsecsElapsed();
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    tracker.recordKeystroke();
                    recorded = clock.nsecsElapsed();
                },
                Qt::QueuedConnection);
        });
        waitUntil([&] { return recorded != 0; }, 10000);
        presser.join();
        latenciesUs.push_back(double(recorded - start) / 1000.0);
    }
    sampler.stop();
    typist.manager.leaveRoom();
    quiet.reset();
    reportPercentiles(state, latenciesUs);
    state.counters["max_us"] = *std::max_element(latenciesUs.begin(), latenciesUs.end());
    state.counters["p99_goal_us"] = 50'000;
    state.counters["peak_MB_over_start"] = double(rssPeak - rssBefore) / 1024.0;
    state.SetLabel(modes[state.range(0)]);
}
BENCHMARK(BM_KeyPressUnderHostileServer)->DenseRange(0, 3)->Iterations(150)->Unit(benchmark::kMicrosecond);

}
