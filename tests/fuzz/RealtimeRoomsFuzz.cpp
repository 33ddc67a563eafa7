// Several realtime clients of one backend at once, driven by the input: each step names a client
// and what it does (connect, join, track, untrack, broadcast, leave, heartbeat, stop or resume
// reading, close, vanish, send a frame of raw bytes), and messages go out in bursts, so that one
// turn of the server handles several of them and their answers. The server cuts clients that do
// not read at 16 KiB instead of 1 MiB, and the clients' receive buffers are small, so slow readers
// are closed often, in the middle of handling a message or of a broadcast to their room. Whatever
// happens, nothing the server freed may be touched (AddressSanitizer), and a normal request still
// succeeds.
#include "FuzzBackend.h"
#include "FuzzMain.h"
#include "Platform/Realtime/PhoenixMessage.h"
#include "Platform/WebSocketFrame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <arpa/inet.h>
#include <array>
#include <fuzzer/FuzzedDataProvider.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int clientCount = 4;
const QString topics[] = {QStringLiteral("realtime:room:AAAA"), QStringLiteral("realtime:room:BBBB"), QStringLiteral("realtime:room:CCCC")};

struct Backend : FuzzBackend {
    Backend()
        : FuzzBackend([](BackendServer::Options& options) {
            options.realtimeMessagesPerSecond = 1'000'000;
            options.realtimeMaxQueuedBytes = 16 * 1024;
        })
    {
    }

    // Lets the server work: turns of its event loop, a millisecond at most each.
    static void run(int turns)
    {
        for (int i = 0; i < turns; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
};

// One client on a plain non-blocking socket: what it sends waits in `burst` until it is written,
// and it reads (and drops) what arrives only while `reading`.
struct Client {
    int fd = -1;
    PhoenixMessage::Version version = PhoenixMessage::Version::v1;
    bool reading = true;
    QByteArray burst;
    int ref = 0;

    void open(quint16 port, bool v2, const QByteArray& key)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int small = 4096; // a slow reader's kernel buffer fills at once
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address); // loopback: done at once
        version = v2 ? PhoenixMessage::Version::v2 : PhoenixMessage::Version::v1;
        reading = true;
        burst = "GET /realtime/v1/websocket?apikey=" + key + "&vsn=" + (v2 ? "2.0.0" : "1.0.0")
            + " HTTP/1.1\r\nHost: f\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    }

    void frame(quint8 opcode, const QByteArray& payload) { burst += WebSocketFrame::write(opcode, payload, 0x5a5a5a5au); }

    void message(const QString& topic, const QString& event, const QJsonObject& payload)
    {
        PhoenixMessage message;
        message.joinRef = QStringLiteral("1");
        message.ref = QString::number(++ref);
        message.topic = topic;
        message.event = event;
        message.payload = payload;
        frame(1, message.toText(version).toUtf8());
    }

    void send()
    {
        if (fd < 0 || burst.isEmpty())
            return;
        const ssize_t sent = ::send(fd, burst.constData(), size_t(burst.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        burst = sent > 0 ? burst.mid(sent) : burst;
    }

    void read()
    {
        char sink[65536];
        while (fd >= 0 && reading && ::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) { }
    }

    // Gone without a word; with a reset instead of an orderly end when `reset`.
    void vanish(bool reset)
    {
        if (fd < 0)
            return;
        if (reset) {
            const linger abort{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        ::close(fd);
        fd = -1;
        burst.clear();
    }
};

void step(FuzzedDataProvider& input, Client& client, const Backend& backend)
{
    const quint8 action = input.ConsumeIntegral<quint8>() % 14;
    if (client.fd < 0 && action != 0)
        return;
    const QString& topic = topics[input.ConsumeIntegralInRange(0, 2)];
    switch (action) {
    case 0:
        if (client.fd < 0)
            client.open(backend.port, input.ConsumeBool(), backend.data.anonKey());
        return;
    case 1: {
        const quint8 options = input.ConsumeIntegral<quint8>();
        client.message(topic, QStringLiteral("phx_join"),
            {{QStringLiteral("config"),
                QJsonObject{{QStringLiteral("broadcast"),
                                QJsonObject{{QStringLiteral("self"), bool(options & 1)}, {QStringLiteral("ack"), bool(options & 2)}}},
                    {QStringLiteral("presence"),
                        QJsonObject{
                            {QStringLiteral("enabled"), bool(options & 4)}, {QStringLiteral("key"), QString::number(options >> 3)}}}}}});
        return;
    }
    case 2: // up to past the presence bound
        client.message(topic, QStringLiteral("presence"),
            {{QStringLiteral("type"), QStringLiteral("presence")}, {QStringLiteral("event"), QStringLiteral("track")},
                {QStringLiteral("payload"),
                    QJsonObject{{QStringLiteral("name"), QString(input.ConsumeIntegral<quint8>() * 10, QLatin1Char('n'))}}}});
        return;
    case 3:
        client.message(topic, QStringLiteral("presence"),
            {{QStringLiteral("type"), QStringLiteral("presence")}, {QStringLiteral("event"), QStringLiteral("untrack")}});
        return;
    case 4: // up to past the broadcast bound
        client.message(topic, QStringLiteral("broadcast"),
            {{QStringLiteral("type"), QStringLiteral("broadcast")}, {QStringLiteral("event"), QStringLiteral("tap")},
                {QStringLiteral("payload"),
                    QJsonObject{{QStringLiteral("data"), QString(input.ConsumeIntegral<quint8>() * 300, QLatin1Char('t'))}}}});
        return;
    case 5:
        client.message(topic, QStringLiteral("phx_leave"), {});
        return;
    case 6:
        client.message(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), {});
        return;
    case 7:
        client.reading = !client.reading;
        return;
    case 8:
        client.send();
        return;
    case 9:
        client.send();
        Backend::run(input.ConsumeIntegralInRange(1, 4));
        return;
    case 10:
        client.frame(8, QByteArray("\x03\xe8", 2));
        client.send();
        return;
    case 11:
        client.vanish(input.ConsumeBool());
        return;
    case 12: // a text or binary frame of the input's own bytes
        client.frame(input.ConsumeBool() ? 1 : 2, QByteArray::fromStdString(input.ConsumeRandomLengthString(512)));
        return;
    case 13:
        client.frame(9, QByteArray("ping"));
        return;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    static Backend backend;
    FUZZ_CHECK(backend.port != 0);
    FuzzedDataProvider input(data, size);
    std::array<Client, clientCount> clients;
    for (int steps = 0; input.remaining_bytes() > 0 && steps < 256; ++steps) {
        step(input, clients[input.ConsumeIntegralInRange(0, clientCount - 1)], backend);
        for (Client& client : clients)
            client.read();
    }
    for (Client& client : clients)
        client.send();
    Backend::run(4);
    for (Client& client : clients)
        client.vanish(true);
    Backend::run(4); // the server sees them go and their rooms hear of it

    static int runs = 0;
    if (++runs % 100 == 0) {
        Client probe;
        probe.open(backend.port, false, backend.data.anonKey());
        probe.burst = "GET /rest/v1/skins?id=eq.Bonk_tier_1&select=id HTTP/1.1\r\nHost: f\r\napikey: " + backend.data.anonKey()
            + "\r\nConnection: close\r\n\r\n";
        probe.send();
        QByteArray answer;
        const QDeadlineTimer deadline(2000);
        while (!deadline.hasExpired() && !answer.startsWith("HTTP/1.1 200")) {
            Backend::run(1);
            char chunk[4096];
            const ssize_t got = ::recv(probe.fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got > 0)
                answer.append(chunk, got);
        }
        probe.vanish(true);
        FUZZ_CHECK(answer.startsWith("HTTP/1.1 200"));
    }
    return 0;
}
