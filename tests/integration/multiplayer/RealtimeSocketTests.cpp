/*
 * Runs the realtime WebSocket layer against servers written by hand and checks what the client
 * accepts, sends back and reports. FakeWebSocketServer writes a scripted answer to the client's
 * handshake and keeps the masked frames the client writes after it; firstClientFrame and
 * clientFrames decode those frames. Watched records what the socket signals. FakeRealtimeServer
 * also answers each channel join, so RealtimeClient can be tested for reconnect spacing and for
 * rate limits on incoming broadcasts. Each test moves the Qt event loop forward with waitUntil,
 * runEventsFor or runQueuedEvents and then checks the recorded state.
 */
#include "BackendProcess.h"
#include "EventWait.h"
#include "Platform/Realtime/PlainWebSocket.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/Realtime/RealtimeSocket.h"
#include "Platform/WebSocketFrame.h"
#include "TaskRunner.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The Sec-WebSocket-Accept value for the key of a client's handshake head.
QByteArray acceptKeyFor(const QByteArray& head)
{
    // A missing header gives indexOf -1. The 19 is the length of the header name with its colon
    // and space, so at lands on the key's first character.
    const qsizetype at = head.indexOf("Sec-WebSocket-Key: ") + 19;
    // The key runs up to the CRLF that ends its header line.
    const QByteArray key = head.mid(at, head.indexOf("\r\n", at) - at);
    // The key plus the handshake's fixed suffix, hashed with SHA-1 and base64-encoded, is the
    // value the client compares with Sec-WebSocket-Accept.
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

// A WebSocket server that answers the handshake with what a case asks for, then sends the
// case's frames and keeps what the client writes.
class FakeWebSocketServer : public QTcpServer {
public:
    using Answer = std::function<QByteArray(const QByteArray& acceptKey)>;

    // m_head and m_answered are shared by every connection this server accepts, so each case
    // builds its own server for a single client.
    explicit FakeWebSocketServer(Answer answer)
        : m_answer(std::move(answer))
    {
        // Port 0 lets the system pick a free port, and url() reads it back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray bytes = socket->readAll();
                // Once the answer is written, every later byte is a client frame and is only
                // stored.
                if (m_answered) {
                    received += bytes;
                    return;
                }
                m_head += bytes;
                // The head can arrive in several reads, so bytes pile up in m_head until the blank
                // line that ends an HTTP head.
                const qsizetype end = m_head.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                m_answered = true;
                // The answer gets the correct accept key, so a case can echo it or put a wrong one
                // in its place. Any frames in the same write follow the 101 response with no gap.
                socket->write(m_answer(acceptKeyFor(m_head)));
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket?vsn=1.0.0").arg(serverPort())); }

    QByteArray received; // masked frames, as the client wrote them

private:
    Answer m_answer;
    QByteArray m_head;
    bool m_answered = false;
};

// A minimal 101 response that a correct client accepts, given the key from acceptKeyFor.
QByteArray accepted(const QByteArray& acceptKey)
{
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + acceptKey
        + "\r\n\r\n";
}

// An unmasked frame, as a server sends it (payloads under 126 bytes).
QByteArray serverFrame(quint8 firstByte, const QByteArray& payload)
{
    // The second byte is the bare length with the mask bit clear, so this works only below 126
    // bytes. For example, serverFrame(0x89, "p") gives 89 01 70: a final ping that carries "p".
    return QByteArray(1, char(firstByte)) + char(payload.size()) + payload;
}

// The first frame a client wrote: its opcode and unmasked payload.
std::pair<int, QByteArray> firstClientFrame(const QByteArray& bytes)
{
    // At least two header bytes and four mask bytes are needed, and the mask bit must be set.
    // Otherwise -1 stands for no client frame. The payload is assumed to start at offset 6, which
    // holds only for short lengths.
    if (bytes.size() < 6 || (quint8(bytes[1]) & 0x80) == 0)
        return {-1, {}};
    const int length = quint8(bytes[1]) & 0x7f;
    QByteArray payload = bytes.mid(6, length);
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(payload[i] ^ bytes[2 + i % 4]);
    // The low nibble of the first byte is the opcode. The cases compare it with 8 (close) and 10
    // (pong).
    return {quint8(bytes[0]) & 0x0f, payload};
}

// The lambdas capture this and have no context object, so a Watched must not move and must outlive
// any signal the socket can still emit.
struct Watched {
    explicit Watched(RealtimeSocket& socket)
    {
        QObject::connect(&socket, &RealtimeSocket::connected, [this] { connected = true; });
        QObject::connect(&socket, &RealtimeSocket::disconnected, [this] { disconnected = true; });
        QObject::connect(&socket, &RealtimeSocket::failed, [this](const QString& reason) { failure = reason; });
        QObject::connect(&socket, &RealtimeSocket::textMessageReceived, [this](const QString& text) { texts.append(text); });
    }
    bool connected = false;
    bool disconnected = false;
    QString failure;
    QStringList texts;
};

// Reads the current process's memory mappings on Linux and looks for the name anywhere in them. It
// gives false if the file cannot be opened.
bool processHasLoaded(const QByteArray& library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

}

TEST(RealtimeSocket, PlainWsTalksToTheBackendWithoutLoadingTls)
{
    // Whether TLS gets loaded shows only in a process where nothing loaded it before: this test
    // runs in one of its own, whatever ran before it here.
    if (qEnvironmentVariableIsEmpty("WUMPETS_FRESH_PROCESS")) {
        // The test runs itself again as a child process with the marker variable set and a filter
        // naming only this test. The parent only passes on the child's exit code and its combined
        // output.
        QProcess fresh;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WUMPETS_FRESH_PROCESS"), QStringLiteral("1"));
        fresh.setProcessEnvironment(environment);
        fresh.setProcessChannelMode(QProcess::MergedChannels);
        fresh.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=RealtimeSocket.PlainWsTalksToTheBackendWithoutLoadingTls")});
        ASSERT_TRUE(fresh.waitForFinished(60000));
        EXPECT_EQ(fresh.exitCode(), 0) << fresh.readAll().toStdString();
        return;
    }
    // If libssl is already mapped, the final check would prove nothing, so the test stops here.
    ASSERT_FALSE(processHasLoaded("libssl")) << "loaded before the test";
    BackendProcess backend;
    const QUrl url(QString(backend.url()).replace(QLatin1String("http://"), QLatin1String("ws://"))
        + QStringLiteral("/realtime/v1/websocket?vsn=1.0.0&apikey=") + QString::fromLatin1(backend.anonKey()));
    const std::unique_ptr<RealtimeSocket> socket = RealtimeSocket::forUrl(url);
    ASSERT_NE(dynamic_cast<PlainWebSocket*>(socket.get()), nullptr);
    Watched watched(*socket);
    socket->open(url);
    ASSERT_TRUE(waitUntil([&] { return watched.connected; })) << watched.failure.toStdString();
    // A Phoenix heartbeat with ref 7. The check below finds that ref in the first reply, which
    // ties the reply to this message.
    socket->sendTextMessage(QStringLiteral(R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"7"})"));
    ASSERT_TRUE(waitUntil([&] { return !watched.texts.isEmpty(); }));
    EXPECT_TRUE(watched.texts.first().contains(QLatin1String("\"ref\":\"7\""))) << watched.texts.first().toStdString();
    EXPECT_FALSE(processHasLoaded("libssl")) << "a plain ws:// connection loaded the TLS library";
}

TEST(RealtimeSocket, WhatTheServerSendsIsCheckedAndBounded)
{
    const QByteArray tooBigHeader = QByteArray::fromHex("817f0000000040000000"); // a 1 GiB text frame
    // connects says whether connected must fire. problem must appear in socket.problem().
    // clientFrame is the opcode of the first frame the client writes back. texts are the messages
    // that must be delivered.
    const struct {
        const char* what;
        FakeWebSocketServer::Answer answer;
        bool connects;
        const char* problem; // in the failure or the close reason
        int clientFrame; // the opcode the client wrote back, -1 for none
        QStringList texts;
    } cases[] = {
        {"a wrong accept key", [](const QByteArray&) { return accepted("AAAAAAAAAAAAAAAAAAAAAAAAAAA="); }, false, "not valid", -1, {}},
        {"a refusal", [](const QByteArray&) { return QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"); }, false,
            "403 Forbidden", -1, {}},
        {"an endless head", [](const QByteArray&) { return "HTTP/1.1 101 Switching Protocols\r\nX: " + QByteArray(20000, 'x'); }, false,
            "too long", -1, {}},
        {"a message over the bound", [&](const QByteArray& key) { return accepted(key) + tooBigHeader; }, true, "message too big", 8, {}},
        {"a fragmented message around a ping",
            [](const QByteArray& key) {
                // An unfinished text frame "hel", a final ping "p" in the middle, then a final
                // continuation "lo". The client must join them into "hello" and answer the ping
                // with a pong that echoes "p".
                return accepted(key) + serverFrame(0x01, "hel") + serverFrame(0x89, "p") + serverFrame(0x80, "lo");
            },
            true, "", 10, {"hello"}},
        {"text that is not UTF-8", [](const QByteArray& key) { return accepted(key) + serverFrame(0x81, "\xc3\x28"); }, true, "not UTF-8",
            8, {}},
    };
    // Each case gets a fresh server and socket, since the server's handshake state serves only one
    // client.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        FakeWebSocketServer server(testCase.answer);
        PlainWebSocket socket;
        Watched watched(socket);
        socket.open(server.url());
        // Waits for an outcome: a failure, a disconnect, or, in cases that expect a reply, the
        // first bytes the client writes back after connecting.
        ASSERT_TRUE(waitUntil([&] {
            return !watched.failure.isEmpty() || watched.disconnected
                || (watched.connected && testCase.clientFrame >= 0 && !server.received.isEmpty());
        }));
        runQueuedEvents(); // what the same read set off
        EXPECT_EQ(watched.connected, testCase.connects);
        EXPECT_TRUE(socket.problem().contains(QLatin1String(testCase.problem))) << socket.problem().toStdString();
        EXPECT_EQ(firstClientFrame(server.received).first, testCase.clientFrame);
        EXPECT_EQ(watched.texts, testCase.texts);
        // Only the fragmented case expects a pong, and its payload must match the ping's.
        if (testCase.clientFrame == 10) {
            EXPECT_EQ(firstClientFrame(server.received).second, QByteArray("p"));
        }
    }
}

namespace {

// Every masked frame a client wrote, unmasked, in order.
QList<std::pair<int, QByteArray>> clientFrames(QByteArray bytes)
{
    // Frames are read one by one with a 1 MiB bound, as sent by a client. The loop stops at the
    // first incomplete or rejected frame, so the list is the longest complete prefix.
    QList<std::pair<int, QByteArray>> frames;
    for (;;) {
        WebSocketFrame frame = WebSocketFrame::read(bytes, 1 << 20, WebSocketFrame::Sender::client);
        if (frame.result != WebSocketFrame::Result::frame)
            return frames;
        // bytes is the caller's buffer taken by value, so removing the consumed bytes leaves the
        // caller's buffer as it was.
        bytes.remove(0, frame.consumed);
        frames.append({frame.opcode, frame.payload});
    }
}

}

TEST(RealtimeSocket, WhatWaitsToGoOutIsBounded)
{
    // Ten thousand pings at once: one answer for the pings of a turn, to the latest of them.
    QByteArray pings;
    // Each ping carries its decimal index. All of them follow the 101 response in one write.
    for (int i = 0; i < 10'000; ++i)
        pings += serverFrame(0x89, QByteArray::number(i));
    FakeWebSocketServer pinger([&](const QByteArray& key) { return accepted(key) + pings; });
    PlainWebSocket socket;
    Watched watched(socket);
    socket.open(pinger.url());
    // The wait ends only when the last pong echoes "9999", the payload of the newest ping.
    ASSERT_TRUE(waitUntil([&] {
        const auto frames = clientFrames(pinger.received);
        return !frames.isEmpty() && frames.last().second == "9999";
    }));
    const auto pongs = clientFrames(pinger.received);
    // There is at most one pong for each framesPerTurn pings read, plus two for turns that read
    // only part of a batch.
    EXPECT_LE(pongs.size(), 10'000 / PlainWebSocket::framesPerTurn + 2);
    EXPECT_EQ(pongs.last(), std::make_pair(10, QByteArray("9999")));
    // A ping flood must not close the connection.
    EXPECT_TRUE(socket.isConnected());

    // A server that reads nothing: past 1 MiB waiting, the client leaves with a reason.
    QTcpServer deaf;
    deaf.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&deaf, &QTcpServer::newConnection, &deaf, [&] {
        QTcpSocket* client = deaf.nextPendingConnection();
        // Each connection has its own head buffer, kept alive through the shared_ptr while the
        // lambda lives.
        auto head = std::make_shared<QByteArray>();
        QObject::connect(client, &QTcpSocket::readyRead, client, [client, head] {
            if (client->property("answered").toBool())
                return; // nothing more is read
            *head += client->readAll();
            if (!head->contains("\r\n\r\n"))
                return;
            client->setProperty("answered", true);
            // A read buffer of one byte and no more reads make Qt stop draining the socket. The
            // kernel buffers then fill, and the client's queue of unsent data grows.
            client->setReadBufferSize(1);
            client->write(accepted(acceptKeyFor(*head)));
        });
    });
    PlainWebSocket talker;
    Watched told(talker);
    talker.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket").arg(deaf.serverPort())));
    ASSERT_TRUE(waitUntil([&] { return told.connected; }));
    // 200 messages of 60 KiB add up to about 12 MiB, far over the 1 MiB bound, so the loop should
    // end early on disconnected.
    const QString tap(60 * 1024, QLatin1Char('t'));
    for (int i = 0; i < 200 && !told.disconnected; ++i) {
        talker.sendTextMessage(tap);
        // Each pause lets the client push bytes out until the kernel stops taking them.
        runEventsFor(5);
    }
    EXPECT_TRUE(waitUntil([&] { return told.disconnected; }));
    EXPECT_EQ(told.failure, "the server does not read what it is sent");
}

namespace {

// A realtime server by hand: it answers each WebSocket handshake and each join, and then does what
// the case asks with the connection (its number from 1, and the topic joined).
class FakeRealtimeServer : public QTcpServer {
public:
    using AfterJoin = std::function<void(QTcpSocket* client, int connection, const QString& topic)>;
    using AfterHandshake = std::function<void(QTcpSocket* client, int connection)>;

    // Each connection's bytes go into its own buffer. The first complete head is answered with 101
    // and passed to afterHandshake. Then every complete frame in the buffer is decoded, and each
    // phx_join is answered with an ok phx_reply and followed by afterJoin.
    FakeRealtimeServer(AfterHandshake afterHandshake, AfterJoin afterJoin)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, afterHandshake, afterJoin] {
            QTcpSocket* client = nextPendingConnection();
            // connections counts every accepted connection, starting at 1. The backoff test reads
            // it.
            const int number = ++connections;
            auto buffer = std::make_shared<QByteArray>();
            connect(client, &QTcpSocket::readyRead, client, [client, buffer, number, afterHandshake, afterJoin] {
                *buffer += client->readAll();
                // The "open" property on each socket records that its handshake is done.
                if (!client->property("open").toBool()) {
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    client->write(accepted(acceptKeyFor(*buffer)));
                    // The head is removed so that only frames stay in the buffer.
                    buffer->remove(0, end + 4);
                    client->setProperty("open", true);
                    afterHandshake(client, number);
                }
                // std::exchange decodes what is buffered and leaves the buffer empty for the next
                // read.
                for (const auto& [opcode, payload] : clientFrames(std::exchange(*buffer, {}))) {
                    const QJsonObject message = QJsonDocument::fromJson(payload).object();
                    if (message.value("event") != "phx_join")
                        continue;
                    // The reply uses the join's ref both as ref and as join_ref, which is how the
                    // client matches it to its join.
                    const QJsonObject reply{{"topic", message.value("topic")}, {"event", "phx_reply"}, {"ref", message.value("ref")},
                        {"join_ref", message.value("ref")}, {"payload", QJsonObject{{"status", "ok"}, {"response", QJsonObject()}}}};
                    client->write(WebSocketFrame::write(1, QJsonDocument(reply).toJson(QJsonDocument::Compact)));
                    afterJoin(client, number, message.value("topic").toString());
                }
            });
        });
    }
    // An http base address, the form RealtimeClient is given.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    // Counts every connection accepted so far, starting at 1.
    int connections = 0;
};

}

TEST(RealtimeSocket, AServerThatDropsEachConnectionAtOnceIsAskedLessAndLessOften)
{
    // The first connection joins its channel and lasts a moment; every later one is dropped
    // right after its handshake.
    FakeRealtimeServer dropper(
        [](QTcpSocket* client, int connection) {
            // From the second connection on, the connection is dropped as soon as it opens, before
            // any join.
            if (connection > 1)
                return client->disconnectFromHost();
            QTimer::singleShot(300, client, [client] { client->disconnectFromHost(); });
        },
        [](QTcpSocket*, int, const QString&) {});
    RealtimeClient client(dropper.url(), QStringLiteral("key"));
    // Drop at 0.3 s, retries at about 0.4, 0.8 and 2.4 s. That makes about 4 connections in 2.5 s,
    // and 3 to 5 allows for timing. Retrying every 0.1 s would make about 20.
    client.setTimings(60'000, {100, 400, 1600});
    RealtimeChannel* channel = client.channel(QStringLiteral("room:DROP"), {});
    ASSERT_TRUE(run(channel->subscribe()).ok());
    // Dropped at 0.3 s; asked again after 0.1, 0.4 and 1.6 s, not every 0.1 s.
    runEventsFor(2500); // the span the reconnections are counted over
    EXPECT_GE(dropper.connections, 3);
    EXPECT_LE(dropper.connections, 5);
}

TEST(RealtimeSocket, AFloodFromTheServerIsReadInSlicesAndCutToTheRate)
{
    // Five thousand broadcasts in one burst right after the join, and one more a second later.
    constexpr int burst = 5000;
    FakeRealtimeServer flooder([](QTcpSocket*, int) {},
        [](QTcpSocket* client, int, const QString& topic) {
            // A broadcast with a null ref, whose inner event "tap" is what
            // channel->broadcasts("tap") listens for.
            const QJsonObject message{{"topic", topic}, {"event", "broadcast"}, {"ref", QJsonValue()},
                {"payload", QJsonObject{{"type", "broadcast"}, {"event", "tap"}, {"payload", QJsonObject{{"n", 1}}}}}};
            const QByteArray frame = WebSocketFrame::write(1, QJsonDocument(message).toJson(QJsonDocument::Compact));
            // All 5000 copies go out in one write, so they arrive as one burst.
            client->write(frame.repeated(burst));
            // It comes 1.1 s later, in a new one-second window, so the rate limit lets it through.
            QTimer::singleShot(1100, client, [client, frame] { client->write(frame); });
        });
    RealtimeClient client(flooder.url(), QStringLiteral("key"));
    RealtimeChannel* channel = client.channel(QStringLiteral("room:FLOOD"), {});
    const auto taps = channel->broadcasts(QStringLiteral("tap"));
    int delivered = 0;
    std::optional<int> deliveredAtAnotherTurn;
    // At the first tap, something else asks for the event loop: it gets its turn while the burst
    // is still being read.
    const auto reader
        = [](std::shared_ptr<RealtimeStream<QJsonObject>> stream, int& count, std::optional<int>& atAnotherTurn) -> QCoro::Task<void> {
        // The coroutine counts every tap until the stream ends.
        while (co_await RealtimeStream<QJsonObject>::next(stream)) {
            // The zero timer fires only when the loop gets another turn. The count it records
            // shows how far delivery had got, which proves the burst did not hold the loop for
            // itself.
            if (++count == 1)
                QTimer::singleShot(0, [&] { atAnotherTurn = count; });
        }
    }(taps, delivered, deliveredAtAnotherTurn);
    // Stdout is captured so that the drop report can be checked.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(run(channel->subscribe()).ok());
    // Waits up to 3 s for one tap more than the per-second limit: the kept part of the burst plus
    // the late one.
    waitUntil([&] { return delivered > RealtimeChannel::maxBroadcastsPerSecond; }, 3000);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(deliveredAtAnotherTurn);
    EXPECT_LT(*deliveredAtAnotherTurn, RealtimeChannel::maxBroadcastsPerSecond);
    // 5000 sent minus 1000 kept gives the 4000 named in the log line below.
    EXPECT_EQ(delivered, RealtimeChannel::maxBroadcastsPerSecond + 1); // the burst cut to the rate, and the late one
    EXPECT_NE(log.find("[RECEIVE] Dropped 4000 broadcasts on realtime:room:FLOOD: more than 1000 arrived in a second"), std::string::npos)
        << log;
    // Unsubscribes before the client, the channel and the reader are destroyed at the end of
    // scope.
    channel->unsubscribe();
}

TEST(RealtimeSocket, WhatArrivesBeforeTheServerGoesIsAllRead)
{
    // More than one turn reads and more than the socket's buffer holds, then the end of the
    // connection without a word.
    constexpr int count = 1000;
    QByteArray messages;
    for (int i = 0; i < count; ++i)
        messages += serverFrame(0x81, QByteArray::number(i).rightJustified(120, '0'));
    FakeWebSocketServer server([&](const QByteArray& key) { return accepted(key) + messages; });
    // This handler runs after the one FakeWebSocketServer connected first, so the accepted socket
    // is already a child of the server and findChildren finds it.
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        // The end follows the last message at once.
        for (QTcpSocket* client : server.findChildren<QTcpSocket*>())
            QObject::connect(client, &QTcpSocket::bytesWritten, client, [client] {
                // The server closes once its whole answer, all messages included, is written, with
                // no close frame.
                if (client->bytesToWrite() == 0)
                    client->disconnectFromHost();
            });
    });
    PlainWebSocket socket;
    Watched watched(socket);
    socket.open(server.url());
    ASSERT_TRUE(waitUntil([&] { return watched.disconnected; }));
    // Every message must be delivered even though the close arrives while unread data is still
    // waiting.
    EXPECT_EQ(watched.texts.size(), count);
}
