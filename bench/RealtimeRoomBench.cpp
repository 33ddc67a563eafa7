// A room of 50 WebSocket members on a real wumpets-backend over loopback: how many deliveries
// per second it sustains, the delivery latency at 1,000 deliveries per second, and a join's latency.
#include "BackendLauncher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int members = 50;
const QString room = QStringLiteral("realtime:room:BENCH");

qint64 nowUs(const QElapsedTimer& clock)
{
    return clock.nsecsElapsed() / 1000;
}

struct Member {
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    int ref = 0;
    bool joined = false;
};

class Room {
public:
    explicit Room(const BackendLauncher& backend)
    {
        QUrl url(backend.url);
        url.setScheme("ws");
        url.setPath("/realtime/v1/websocket");
        url.setQuery(QUrlQuery{{"apikey", QString::fromUtf8(backend.key)}, {"vsn", "1.0.0"}});
        m_members.resize(members);
        for (int i = 0; i < members; ++i) {
            Member& member = m_members[i];
            QObject::connect(member.socket.get(), &QWebSocket::textMessageReceived, [this, i](const QString& text) { onMessage(i, text); });
            member.socket->open(url);
        }
        waitUntil([&] { return std::all_of(m_members.begin(), m_members.end(), [](const Member& m) { return m.socket->state() == QAbstractSocket::ConnectedState; }); }, 20000);
    }

    // Joins every member; returns each join's latency in microseconds.
    std::vector<double> joinAll()
    {
        std::vector<double> latencies;
        for (Member& member : m_members) {
            const qint64 start = nowUs(m_clock);
            send(member, "phx_join", QJsonObject{{"config", QJsonObject{{"broadcast", QJsonObject{{"self", false}, {"ack", false}}}, {"presence", QJsonObject{{"key", ""}, {"enabled", true}}}}}});
            waitUntil([&] { return member.joined; }, 10000);
            latencies.push_back(double(nowUs(m_clock) - start));
        }
        return latencies;
    }

    void tap(int from)
    {
        send(m_members[from], "broadcast", QJsonObject{{"type", "broadcast"}, {"event", "wumpets_event"}, {"payload", QJsonObject{{"sentUs", nowUs(m_clock)}, {"event", "tap_left"}}}});
    }

    qint64 deliveries = 0;
    std::vector<double> latenciesUs;
    bool recordLatency = false;
    QElapsedTimer& clock() { return m_clock; }

private:
    void send(Member& member, const char* event, const QJsonObject& payload)
    {
        const QString ref = QString::number(++member.ref);
        member.socket->sendTextMessage(QString::fromUtf8(QJsonDocument(QJsonObject{{"topic", room}, {"event", event}, {"payload", payload}, {"ref", ref}, {"join_ref", "1"}}).toJson(QJsonDocument::Compact)));
    }

    void onMessage(int index, const QString& text)
    {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        const QString event = message.value("event").toString();
        if (event == QLatin1String("phx_reply") && message.value("ref").toString() == QLatin1String("1"))
            m_members[index].joined = true;
        else if (event == QLatin1String("broadcast")) {
            ++deliveries;
            if (recordLatency)
                latenciesUs.push_back(double(nowUs(m_clock) - message.value("payload").toObject().value("payload").toObject().value("sentUs").toInteger()));
        }
    }

    std::vector<Member> m_members;
    QElapsedTimer m_clock{[] { QElapsedTimer t; t.start(); return t; }()};
};

void BM_RoomOf50(benchmark::State& state)
{
    BackendLauncher backend;
    Room roomOf50(backend);
    const std::vector<double> joins = roomOf50.joinAll();

    for (auto _ : state) {
        // Sustained: every member taps in turn as fast as the server relays.
        constexpr int bursts = 40;
        const qint64 expected = qint64(bursts) * members * (members - 1);
        roomOf50.deliveries = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        for (int burst = 0; burst < bursts; ++burst) {
            for (int i = 0; i < members; ++i)
                roomOf50.tap(i);
            // Keep at most a few bursts in flight, as real typing would.
            waitUntil([&] { return roomOf50.deliveries >= qint64(burst - 2) * members * (members - 1); }, 10000);
        }
        waitUntil([&] { return roomOf50.deliveries >= expected; }, 30000);
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["deliveries_per_s"] = double(roomOf50.deliveries) / seconds;

        // Latency at 1,000 deliveries per second: one tap (49 deliveries) every 49 ms, for 4 s.
        roomOf50.latenciesUs.clear();
        roomOf50.recordLatency = true;
        QElapsedTimer paced;
        paced.start();
        for (int tap = 0; tap < 80; ++tap) {
            roomOf50.tap(tap % members);
            waitUntil([&] { return paced.elapsed() >= (tap + 1) * 49; }, 1000);
        }
        waitUntil([&] { return roomOf50.latenciesUs.size() >= size_t(80 * (members - 1)); }, 5000);
        roomOf50.recordLatency = false;
        reportPercentiles(state, roomOf50.latenciesUs, "latency_");
    }
    reportPercentiles(state, joins, "join_");
}
BENCHMARK(BM_RoomOf50)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
