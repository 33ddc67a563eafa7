// Rooms of 5, 50 and 200 WebSocket members over loopback, each member tapping at random
// (Poisson) moments, with one load client against three servers: wumpets-backend, and as
// yardsticks a minimal Node `ws` relay (bench/peer) and the same relay in C on libwebsockets
// (bench/relay). Reported per server and room size: the delivery latency at typing load (p50,
// p99, p99.9), the server's CPU per delivery at that load and the relay rate with a few broadcasts
// in flight; at the end, our ratios to each yardstick. Our server runs with its per-client rate
// limits lifted: this measures relaying. Then the memory each server holds for an idle member:
// 2,000 connections joined and quiet.
#include "BackendLauncher.h"
#include "PeerLauncher.h"
#include "WebSocketLoadClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrl>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

const QString room = QStringLiteral("realtime:room:BENCH");

struct Member {
    int ref = 0;
    bool joined = false;
    qint64 nextSendUs = 0;
};

class Room {
public:
    Room(uint16_t port, const QByteArray& target, int size)
        : m_members(size)
    {
        if (!m_client.open(port, target, size))
            return;
        for (int i = 0; i < size; ++i) {
            send(i, "phx_join",
                QJsonObject{{"config",
                    QJsonObject{{"broadcast", QJsonObject{{"self", false}, {"ack", false}}},
                        {"presence", QJsonObject{{"key", ""}, {"enabled", false}}}}}});
            pump([&] { return m_members[i].joined; }, 10000);
        }
        m_clock.start();
    }

    int size() const { return int(m_members.size()); }
    bool isOpen() const { return m_client.size() == size(); }

    // Every member taps at random moments, tapsPerSecond in all, for the given time; the
    // latency of each delivery is kept.
    std::vector<double> latencyAtLoad(double tapsPerSecond, int milliseconds)
    {
        std::exponential_distribution<double> gap(tapsPerSecond / size() / 1e6);
        const qint64 end = nowUs() + qint64(milliseconds) * 1000;
        for (Member& member : m_members)
            member.nextSendUs = nowUs() + qint64(gap(m_random));
        m_latenciesUs.clear();
        m_recordLatency = true;
        qint64 sent = 0;
        while (nowUs() < end) {
            const qint64 now = nowUs();
            qint64 earliest = end;
            for (int i = 0; i < size(); ++i) {
                Member& member = m_members[i];
                while (member.nextSendUs <= now && member.nextSendUs < end) {
                    tap(i);
                    ++sent;
                    member.nextSendUs += qint64(gap(m_random));
                }
                earliest = std::min(earliest, member.nextSendUs);
            }
            receive(int(std::clamp<qint64>((earliest - nowUs()) / 1000, 0, 5)));
        }
        pump([&] { return qint64(m_latenciesUs.size()) >= sent * (size() - 1); }, 5000);
        m_recordLatency = false;
        return m_latenciesUs;
    }

    // Deliveries per second with at most `window` broadcasts in flight: a new tap, from a random
    // member, as soon as one is delivered to the whole room.
    double relayRate(int window, int milliseconds)
    {
        m_deliveries = 0;
        m_sent = 0;
        m_window = window;
        QElapsedTimer elapsed;
        elapsed.start();
        topUp();
        pump([&] { return elapsed.elapsed() >= milliseconds; }, milliseconds + 1000);
        m_window = 0;
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        const double rate = double(m_deliveries) / seconds;
        pump([&] { return m_deliveries >= m_sent * (size() - 1); }, 5000);
        return rate;
    }

private:
    qint64 nowUs() const { return m_clock.nsecsElapsed() / 1000; }

    // What arrives within timeoutMs; the Qt loop turns too, so that the backend's log pipe drains.
    void receive(int timeoutMs)
    {
        m_client.poll(timeoutMs, [this](int index, const QByteArray& text) { onMessage(index, text); });
        QCoreApplication::processEvents();
    }

    void pump(const std::function<bool()>& condition, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < timeoutMs)
            receive(5);
    }

    void tap(int from)
    {
        send(from, "broadcast",
            QJsonObject{
                {"type", "broadcast"}, {"event", "wumpets_event"}, {"payload", QJsonObject{{"sentUs", nowUs()}, {"event", "tap_left"}}}});
    }

    void topUp()
    {
        std::uniform_int_distribution<int> anyone(0, size() - 1);
        while (m_window > 0 && (m_sent * (size() - 1) - m_deliveries) < qint64(m_window) * (size() - 1)) {
            tap(anyone(m_random));
            ++m_sent;
        }
    }

    void send(int index, const char* event, const QJsonObject& payload)
    {
        const QString ref = QString::number(++m_members[index].ref);
        m_client.send(index,
            QJsonDocument(QJsonObject{{"topic", room}, {"event", event}, {"payload", payload}, {"ref", ref}, {"join_ref", "1"}})
                .toJson(QJsonDocument::Compact));
    }

    void onMessage(int index, const QByteArray& text)
    {
        const QJsonObject message = QJsonDocument::fromJson(text).object();
        const QString event = message.value("event").toString();
        if (event == QLatin1String("phx_reply") && message.value("ref").toString() == QLatin1String("1")) {
            m_members[index].joined = true;
        } else if (event == QLatin1String("broadcast")) {
            ++m_deliveries;
            if (m_recordLatency)
                m_latenciesUs.push_back(
                    double(nowUs() - message.value("payload").toObject().value("payload").toObject().value("sentUs").toInteger()));
            topUp();
        }
    }

    std::vector<Member> m_members;
    WebSocketLoadClient m_client;
    QElapsedTimer m_clock;
    std::mt19937_64 m_random{20261213};
    std::vector<double> m_latenciesUs;
    bool m_recordLatency = false;
    qint64 m_deliveries = 0;
    qint64 m_sent = 0;
    int m_window = 0;
};

// The realtime endpoint's path and query on our backend.
QByteArray backendTarget(const BackendLauncher& backend)
{
    return "/realtime/v1/websocket?apikey=" + backend.key + "&vsn=1.0.0";
}

// Typing load per room size: 8 taps a second each in a room of 5, 250 in all in a room of 50,
// one a second each in a room of 200.
double tapsPerSecond(int size)
{
    return size == 5 ? 40 : size == 50 ? 250 : 200;
}

struct Figures {
    double p99 = 0;
    double cpuUsPerDelivery = 0;
    double deliveriesPerSecond = 0;
};
QMap<QString, Figures> results; // "ours/50", "node/50", "c/50"

// A server under test: where it listens, and its process for the CPU and memory it uses.
struct Server {
    QString name; // "ours", "node", "c"
    qint64 pid = 0;
    uint16_t port = 0;
    QByteArray target;
};

void measure(benchmark::State& state, const Server& server)
{
    const uint16_t port = server.port;
    const QByteArray& target = server.target;
    const int size = int(state.range(0));
    Room fanout(port, target, size);
    if (!fanout.isOpen()) {
        state.SkipWithError("the server refused a connection");
        return;
    }
    for (auto _ : state) {
        const qint64 cpuBefore = processCpuNs(server.pid);
        const std::vector<double> latencies = fanout.latencyAtLoad(tapsPerSecond(size), 4000);
        const double cpuUsPerDelivery
            = double(processCpuNs(server.pid) - cpuBefore) / 1000.0 / double(std::max<size_t>(1, latencies.size()));
        const double rate = fanout.relayRate(4, 3000);
        state.SetIterationTime(7.0);
        reportPercentiles(state, latencies);
        state.counters["p999_us"] = percentile(latencies, 0.999);
        state.counters["cpu_us_per_delivery"] = cpuUsPerDelivery;
        state.counters["deliveries_per_s"] = rate;
        results[server.name + QLatin1Char('/') + QString::number(size)] = {percentile(latencies, 0.99), cpuUsPerDelivery, rate};
    }
}

// Our server with its per-client limits lifted: one address opens every connection.
const QStringList unlimited{
    "--realtime-message-rate", "1000000", "--realtime-join-rate", "1000000", "--max-connections-per-address", "5000"};

// Each server for the time of one benchmark; run(server) is skipped when it did not start.
void withOurs(benchmark::State&, const std::function<void(const Server&)>& run)
{
    BackendLauncher backend(unlimited);
    run({QStringLiteral("ours"), backend.pid(), uint16_t(QUrl(backend.url).port()), backendTarget(backend)});
}

void withYardstick(
    benchmark::State& state, const PeerLauncher& launched, const QString& name, const std::function<void(const Server&)>& run)
{
    if (launched.port == 0) {
        state.SkipWithError(qPrintable(QStringLiteral("the %1 relay did not start").arg(name)));
        return;
    }
    run({name, launched.pid(), uint16_t(launched.port), "/"});
}

void withNode(benchmark::State& state, const std::function<void(const Server&)>& run)
{
    withYardstick(state, PeerLauncher::node(QStringLiteral("broadcast-server.mjs")), QStringLiteral("node"), run);
}

void withC(benchmark::State& state, const std::function<void(const Server&)>& run)
{
    withYardstick(state, PeerLauncher::program(QStringLiteral(C_RELAY_PATH)), QStringLiteral("c"), run);
}

QMap<QString, double> idleKiB; // "ours", "node", "c"

// The server's resident memory grown by count members that joined and then say nothing, per member.
void measureIdle(benchmark::State& state, const Server& server)
{
    const qint64 pid = server.pid;
    const int count = int(state.range(0));
    for (auto _ : state) {
        const qint64 before = statusKiB("VmRSS", pid);
        Room members(server.port, server.target, count);
        if (!members.isOpen()) {
            state.SkipWithError("the server refused a connection");
            return;
        }
        runEventsFor(2000); // what the joins set off has settled
        const double perMember = double(statusKiB("VmRSS", pid) - before) / count;
        state.SetIterationTime(1.0);
        state.counters["KiB_per_connection"] = perMember;
        idleKiB[server.name] = perMember;
    }
}

// Which server a benchmark runs against: withOurs, withNode or withC.
using Launch = void (*)(benchmark::State&, const std::function<void(const Server&)>&);

void BM_FanOut(benchmark::State& state, Launch launch)
{
    launch(state, [&](const Server& server) { measure(state, server); });
}

void BM_IdleConnections(benchmark::State& state, Launch launch)
{
    launch(state, [&](const Server& server) { measureIdle(state, server); });
}

BENCHMARK_CAPTURE(BM_FanOut, ours, withOurs)->Arg(5)->Arg(50)->Arg(200)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_FanOut, node, withNode)->Arg(5)->Arg(50)->Arg(200)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_FanOut, c, withC)->Arg(5)->Arg(50)->Arg(200)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleConnections, ours, withOurs)->Arg(2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleConnections, node, withNode)->Arg(2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleConnections, c, withC)->Arg(2000)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int status = runBenchmarks(argc, argv);
    for (const QString& yardstick : {QStringLiteral("node"), QStringLiteral("c")}) {
        for (const int size : {5, 50, 200}) {
            const QString key = QString::number(size);
            if (!results.contains("ours/" + key) || !results.contains(yardstick + "/" + key))
                continue;
            const Figures ours = results["ours/" + key];
            const Figures other = results[yardstick + "/" + key];
            std::printf("room of %d, ours/%s: p99 %.2f (%.0f / %.0f us), CPU per delivery %.2f (%.1f / %.1f us), deliveries per second "
                        "%.2f (%.0f / %.0f)\n",
                size, qPrintable(yardstick), ours.p99 / other.p99, ours.p99, other.p99, ours.cpuUsPerDelivery / other.cpuUsPerDelivery,
                ours.cpuUsPerDelivery, other.cpuUsPerDelivery, ours.deliveriesPerSecond / other.deliveriesPerSecond,
                ours.deliveriesPerSecond, other.deliveriesPerSecond);
        }
        if (idleKiB.contains("ours") && idleKiB.contains(yardstick))
            std::printf("idle member's memory ours/%s %.2f (%.1f / %.1f KiB)\n", qPrintable(yardstick),
                idleKiB["ours"] / idleKiB[yardstick], idleKiB["ours"], idleKiB[yardstick]);
    }
    return status;
}
