// The backend under hostile and heavy load: every attack gets a clear refusal, and a normal
// request right after it still succeeds.
#include "BackendProcess.h"
#include "EventWait.h"
#include "HttpClient.h"
#include "PhoenixTestClient.h"
#include "RawConnection.h"
#include "Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

const QString room = QStringLiteral("realtime:room:HARD");

// A request any client makes; it must succeed after every attack.
void expectServing(BackendProcess& backend)
{
    HttpClient http;
    const HttpClient::Reply reply = http.get(QUrl(backend.url() + "/rest/v1/skins?id=eq.cat&select=id"), {{"apikey", backend.anonKey()}});
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString() << backend.output().right(2000).toStdString();
}

QByteArray manyFilters(int count)
{
    QByteArray query = "/rest/v1/skins?select=id";
    for (int i = 0; i < count; ++i)
        query += "&id=eq.a";
    return query;
}

struct BadRequest {
    const char* name;
    QByteArray bytes;
    int status;
};

class BadRequestTest : public testing::TestWithParam<BadRequest> {
protected:
    static void SetUpTestSuite() { backend = new BackendProcess(); }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }
    static BackendProcess* backend;
};

BackendProcess* BadRequestTest::backend = nullptr;

}

TEST_P(BadRequestTest, IsRefusedAndTheServerGoesOn)
{
    RawConnection connection(backend->url());
    QByteArray bytes = GetParam().bytes;
    bytes.replace("KEY", backend->anonKey());
    connection.write(bytes);
    EXPECT_EQ(connection.statusWithin(), GetParam().status);
    expectServing(*backend);
}

INSTANTIATE_TEST_SUITE_P(Requests, BadRequestTest,
    testing::Values(
        // SQLite once threw out of the handler ("Expression tree is too large") and ended the process.
        BadRequest{"tooManyFilters", "GET " + manyFilters(100) + " HTTP/1.1\r\nHost: t\r\napikey: KEY\r\n\r\n", 400},
        BadRequest{"longTarget", "GET " + manyFilters(1500) + " HTTP/1.1\r\nHost: t\r\napikey: KEY\r\n\r\n", 414},
        BadRequest{"hugeHead", "GET / HTTP/1.1\r\nHost: t\r\nX-Filler: " + QByteArray(32 * 1024, 'x') + "\r\n\r\n", 431},
        BadRequest{
            "declaredGigabyte", "POST /functions/v1/redeem-bonk-code HTTP/1.1\r\nHost: t\r\nContent-Length: 1073741824\r\n\r\n{", 413},
        BadRequest{"chunkedBody",
            "POST /functions/v1/redeem-bonk-code HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", 411},
        BadRequest{"notHttp", "HELLO THERE\r\n\r\n", 400},
        BadRequest{"upgradeWithoutKey",
            "GET /realtime/v1/websocket?vsn=1.0.0 HTTP/1.1\r\nHost: t\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: a2V5\r\nSec-WebSocket-Version: 13\r\n\r\n",
            401}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackendUnderLoad, AGigabyteBodyIsRefusedWithoutBeingHeld)
{
    BackendProcess backend;
    RawConnection connection(backend.url());
    connection.write("POST /functions/v1/redeem-bonk-code HTTP/1.1\r\nHost: t\r\nContent-Length: 1073741824\r\n\r\n");
    const QByteArray chunk(1024 * 1024, 'x');
    for (int i = 0; i < 64 && connection.isOpen(); ++i) {
        connection.socket().write(chunk);
        waitUntil([&] { return connection.socket().bytesToWrite() < chunk.size(); }, 200);
    }
    EXPECT_EQ(connection.statusWithin(), 413);
    if (residentMemoryIsMeaningful) {
        EXPECT_LT(backend.residentKiB(), 100 * 1024);
    }
    expectServing(backend);
}

TEST(BackendUnderLoad, AClientThatAsksWithoutReadingIsClosedBeforeItsAnswersPileUp)
{
    BackendProcess backend;
    QTcpSocket greedy;
    // A small window, and nothing read: its answers can only wait at the server.
    greedy.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    greedy.setReadBufferSize(1);
    greedy.connectToHost(QHostAddress::LocalHost, quint16(QUrl(backend.url()).port()));
    ASSERT_TRUE(greedy.waitForConnected(3000));
    const QByteArray request = "GET /rest/v1/skins HTTP/1.1\r\nHost: t\r\napikey: " + backend.anonKey() + "\r\n\r\n";
    for (int i = 0; i < 4000 && greedy.state() == QAbstractSocket::ConnectedState; ++i) {
        greedy.write(request);
        if (i % 100 == 99)
            waitUntil([&] { return greedy.bytesToWrite() == 0; }, 200);
    }
    EXPECT_TRUE(waitUntil([&] { return backend.output().contains("bytes of answers left unread"); }, 15000))
        << backend.output().right(400).toStdString();
    if (residentMemoryIsMeaningful) {
        EXPECT_LT(backend.residentKiB(), 100 * 1024);
    }
    expectServing(backend);
    // The cut is one line, not one more for every request still on its way.
    EXPECT_EQ(backend.output().count("bytes of answers left unread"), 1);
    EXPECT_FALSE(backend.output().contains("device not open")) << backend.output().right(2000).toStdString();
}

TEST(BackendUnderLoad, SlowAndIdleConnectionsAreClosedAndCannotCrowdOthersOut)
{
    BackendProcess backend({"--http-idle-timeout", "1", "--max-connections-per-address", "8"});
    // Half a request, never finished: 408 once its time is up.
    RawConnection slow(backend.url());
    slow.write("GET /rest/v1/skins HTTP/1.1\r\nHost: t\r\n");
    EXPECT_EQ(slow.statusWithin(4000), 408);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 8; ++i)
        idle.push_back(std::make_unique<RawConnection>(backend.url()));
    ASSERT_TRUE(
        waitUntil([&] { return std::all_of(idle.begin(), idle.end(), [](const auto& connection) { return connection->isOpen(); }); }));
    // Past the cap for this address, a new connection is closed at once.
    RawConnection extra(backend.url());
    EXPECT_TRUE(extra.waitClosed(1000));
    // The idle ones are closed after the timeout, and others are served again.
    for (auto& connection : idle)
        EXPECT_TRUE(connection->waitClosed(4000));
    expectServing(backend);
}

TEST(BackendUnderLoad, ConnectionCloseIsHonoured)
{
    BackendProcess backend;
    const struct {
        const char* what;
        QByteArray version;
        QByteArray connection;
    } cases[] = {
        {"1.1, close", "HTTP/1.1", "Connection: close\r\n"}, {"1.0", "HTTP/1.0", ""}, {"1.0, Close", "HTTP/1.0", "Connection: Close\r\n"}};
    for (const auto& testCase : cases) {
        RawConnection connection(backend.url());
        connection.write("GET /rest/v1/skins?id=eq.cat&select=id " + testCase.version + "\r\nHost: t\r\napikey: " + backend.anonKey()
            + "\r\n" + testCase.connection + "\r\n");
        const QByteArray answer = connection.readUntilClosed(3000);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << testCase.what << ": " << answer.toStdString();
        EXPECT_FALSE(connection.isOpen()) << testCase.what;
    }
    // An HTTP/1.0 client that asks to keep the connection keeps it.
    RawConnection kept(backend.url());
    kept.write("GET /rest/v1/skins?id=eq.cat&select=id HTTP/1.0\r\nHost: t\r\napikey: " + backend.anonKey()
        + "\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_EQ(kept.statusWithin(3000), 200);
    EXPECT_FALSE(kept.waitClosed(500));
}

TEST(BackendUnderLoad, ALockedDatabaseIsABriefBusyAnswer)
{
    BackendProcess backend;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(backend.dataDir() + "/backend.sqlite3").constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    HttpClient http;
    const HttpClient::Reply busy = http.post(QUrl(backend.url() + "/functions/v1/redeem-bonk-code"), R"({"code":"ABCD-EFGH"})");
    EXPECT_EQ(busy.status, 503) << busy.body.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(busy.body).object().value("code").toString(), "PGRST000");
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(http.post(QUrl(backend.url() + "/functions/v1/redeem-bonk-code"), R"({"code":"ABCD-EFGH"})").status, 404);
    expectServing(backend);
}

TEST(BackendUnderLoad, ControlCharactersCannotForgeLogLines)
{
    BackendProcess backend;
    HttpClient http;
    http.get(QUrl::fromEncoded(backend.url().toUtf8() + "/rest/v1/x%0ADemo%20bonk%20code%20for%20tier%201:%20FORGED"),
        {{"apikey", backend.anonKey()}});
    expectServing(backend);
    const QByteArray output = backend.output();
    EXPECT_FALSE(output.contains("\nDemo bonk code for tier 1: FORGED")) << output.toStdString();
    EXPECT_TRUE(output.contains("/rest/v1/x\\nDemo bonk code")) << output.toStdString();
}

TEST(BackendData, TheFolderAndItsSecretsAreTheUsersAlone)
{
    const auto mode = [](const QString& path) {
        struct stat info { };
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    };
    BackendProcess backend;
    const QString dir = backend.dataDir();
    EXPECT_EQ(mode(dir), 0700u);
    for (const char* file : {"jwt-secret", "anon-key", "backend.sqlite3", "backend.sqlite3-wal", "backend.sqlite3-shm"})
        EXPECT_EQ(mode(dir + "/" + file), 0600u) << file;

    // A secret left open by an older version is narrowed at the next start.
    ::chmod(QFile::encodeName(dir + "/jwt-secret").constData(), 0644);
    ASSERT_TRUE(backend.restart());
    EXPECT_EQ(mode(dir + "/jwt-secret"), 0600u);

    // An empty secret is a clear error, not a failed write.
    QTemporaryDir other;
    QFile empty(other.filePath("jwt-secret"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QProcess command;
    command.start(QStringLiteral(WUMPETS_BACKEND_PATH), {"--data-dir", other.path(), "anon-key"});
    command.waitForFinished(10000);
    EXPECT_NE(command.exitCode(), 0);
    EXPECT_TRUE(command.readAllStandardError().contains("jwt-secret is empty"));
}

namespace {

std::unique_ptr<PhoenixTestClient> joined(BackendProcess& backend, const QString& topic = room)
{
    auto client = std::make_unique<PhoenixTestClient>(backend.url(), backend.anonKey(), "1.0.0");
    EXPECT_TRUE(client->waitConnected());
    const QString ref = client->join(topic);
    EXPECT_EQ(client->takeReply(ref)->payload.value("status").toString(), "ok");
    return client;
}

QString replyReason(PhoenixTestClient& client, const QString& ref)
{
    const auto reply = client.takeReply(ref);
    return reply ? reply->payload.value("response").toObject().value("reason").toString() : QStringLiteral("(no reply)");
}

}

TEST(RealtimeUnderLoad, AClientThatNeverReadsIsClosedAndTheRoomGoesOn)
{
    BackendProcess backend;
    auto sender = joined(backend);
    auto listener = joined(backend);
    auto stuck = joined(backend);
    // Qt stops reading this socket once 1 KiB waits: the server's queue for it fills up.
    stuck->socket().setReadBufferSize(1024);
    const QJsonObject big{{"event", "blob"}, {"payload", QJsonObject{{"data", QString(60 * 1024, QLatin1Char('x'))}}}};
    // About 80 a second (under the rate limit), while the listener keeps reading.
    for (int i = 0; i < 300 && !backend.output().contains("does not read what it is sent"); ++i) {
        sender->send(room, "broadcast", {{"type", "broadcast"}, {"event", "blob"}, {"payload", big}});
        runEventsFor(12);
    }
    ASSERT_TRUE(waitUntil([&] { return backend.output().contains("does not read what it is sent"); }, 10000))
        << backend.output().toStdString();
    if (residentMemoryIsMeaningful) {
        EXPECT_LT(backend.residentKiB(), 150 * 1024);
    }
    // The others are still in the room.
    sender->send(room, "broadcast", {{"type", "broadcast"}, {"event", "tap"}, {"payload", QJsonObject{{"n", 1}}}});
    EXPECT_TRUE(listener->take([](const PhoenixTestClient::Message& m) { return m.payload.value("event") == "tap"; }, 10000));
    expectServing(backend);
}

TEST(RealtimeUnderLoad, OversizedPresenceAndBroadcastsAreRefused)
{
    BackendProcess backend;
    auto client = joined(backend);
    const QString huge(100 * 1024, QLatin1Char('x'));
    EXPECT_TRUE(replyReason(*client, client->track(room, {{"name", huge}})).startsWith("Presence payload too large"));
    client->clear();
    const QString ref
        = client->send(room, "broadcast", {{"type", "broadcast"}, {"event", "blob"}, {"payload", QJsonObject{{"data", huge}}}});
    EXPECT_TRUE(replyReason(*client, ref).startsWith("Broadcast payload too large"));
}

namespace {

// A join under the presence key; with the room's presence state pushed back when `presence`.
QByteArray joinFrame(const QString& topic, const QByteArray& key, bool presence = false, const QByteArray& broadcast = "{}")
{
    return RawConnection::frame(1,
        R"({"topic":")" + topic.toUtf8() + R"(","event":"phx_join","ref":"1","join_ref":"1","payload":{"config":{"broadcast":)" + broadcast
            + R"(,"presence":{"enabled":)" + (presence ? "true" : "false") + R"(,"key":")" + key + R"("}}}})");
}

QByteArray trackFrame(const QString& topic, const QByteArray& name)
{
    return RawConnection::frame(1,
        R"({"topic":")" + topic.toUtf8()
            + R"(","event":"presence","ref":"2","join_ref":"1","payload":{"type":"presence","event":"track","payload":{"name":")" + name
            + R"("}}})");
}

// Members at the presence bound, enough that the room's state is one frame over 1 MiB, as the
// witness sees them arrive; they read nothing, so what the server sends them waits in the kernel.
std::vector<std::unique_ptr<RawConnection>> fillRoomPastTheQueueBound(BackendProcess& backend, PhoenixTestClient& witness)
{
    constexpr int count = 560;
    std::vector<std::unique_ptr<RawConnection>> members;
    for (int i = 0; i < count; ++i) {
        auto member = std::make_unique<RawConnection>(backend.url());
        if (!member->upgrade(backend.anonKey()))
            break;
        member->stopReading();
        member->write(joinFrame(room, "m" + QByteArray::number(i)) + trackFrame(room, QByteArray(2000, 'n')));
        members.push_back(std::move(member));
    }
    int diffs = 0;
    while (diffs < count && witness.takeEvent(room, "presence_diff", 10000))
        ++diffs;
    EXPECT_EQ(diffs, count) << backend.output().right(2000).toStdString();
    return members;
}

}

TEST(RealtimeUnderLoad, ARoomWhosePresenceIsLargerThanTheQueueBoundCanBeJoined)
{
    BackendProcess backend({"--max-connections-per-address", "1000", "--realtime-join-rate", "100000"});
    auto witness = joined(backend);
    const auto members = fillRoomPastTheQueueBound(backend, *witness);
    ASSERT_FALSE(testing::Test::HasFailure());

    auto newcomer = joined(backend);
    const auto state = newcomer->takeEvent(room, "presence_state", 10000);
    ASSERT_TRUE(state) << backend.output().right(2000).toStdString();
    EXPECT_EQ(state->payload.size(), 560);
    EXPECT_GT(QJsonDocument(state->payload).toJson(QJsonDocument::Compact).size(), 1024 * 1024);
    EXPECT_TRUE(newcomer->isConnected());
    EXPECT_FALSE(backend.output().contains("does not read what it is sent")) << backend.output().right(2000).toStdString();
}

// A client pushed past the queue bound by the answer to one of its own messages is closed; the
// message is still handled to its end, on a membership that must still be there.
TEST(RealtimeUnderLoad, AClientClosedByItsOwnAnswerLeavesTheServerSound)
{
    BackendProcess backend({"--max-connections-per-address", "1000", "--realtime-join-rate", "100000"});
    auto witness = joined(backend);
    const auto members = fillRoomPastTheQueueBound(backend, *witness);
    ASSERT_FALSE(testing::Test::HasFailure());

    // The join's presence state and the track's answer in one turn: the answer is past the bound.
    RawConnection newcomer(backend.url());
    ASSERT_TRUE(newcomer.upgrade(backend.anonKey()));
    newcomer.write(joinFrame(room, "newcomer", true) + trackFrame(room, "newcomer"));
    EXPECT_EQ(RawConnection::closeCode(newcomer.readUntilClosed(10000)), 1008);

    // The join's presence state and a broadcast to itself, acknowledged, in one turn.
    RawConnection echo(backend.url());
    ASSERT_TRUE(echo.upgrade(backend.anonKey())) << backend.output().right(3000).toStdString();
    echo.write(joinFrame(room, "echo", true, R"({"self":true,"ack":true})")
        + RawConnection::frame(1,
            R"({"topic":")" + room.toUtf8()
                + R"(","event":"broadcast","ref":"3","join_ref":"1","payload":{"type":"broadcast","event":"tap","payload":{}}})"));
    EXPECT_EQ(RawConnection::closeCode(echo.readUntilClosed(10000)), 1008);

    // The room saw the newcomer come and go, and the server goes on.
    EXPECT_TRUE(witness->take(
        [](const PhoenixTestClient::Message& m) {
            return m.event == "presence_diff" && m.payload.value("leaves").toObject().contains("newcomer");
        },
        10000))
        << backend.output().right(2000).toStdString();
    EXPECT_TRUE(witness->isConnected());
    expectServing(backend);
}

TEST(RealtimeUnderLoad, RoomCodesCannotBeWalkedThrough)
{
    BackendProcess backend;
    PhoenixTestClient client(backend.url(), backend.anonKey(), "1.0.0");
    ASSERT_TRUE(client.waitConnected());
    int ok = 0;
    int refused = 0;
    for (int i = 0; i < 60; ++i) {
        const QString reason
            = replyReason(client, client.join(QStringLiteral("realtime:room:%1").arg(i, 4, 10, QLatin1Char('0')), false, false, false));
        if (reason.isEmpty())
            ++ok;
        else if (reason.startsWith("Too many joins from this address"))
            ++refused;
    }
    // Some are joined, then the rest refused with the reason (how many a second: the limiter's tests).
    EXPECT_GT(ok, 0);
    EXPECT_GT(refused, 0);

    // However slowly, one socket holds at most 100 channels.
    BackendProcess generous({"--realtime-join-rate", "10000"});
    PhoenixTestClient many(generous.url(), generous.anonKey(), "1.0.0");
    ASSERT_TRUE(many.waitConnected());
    QString last;
    for (int i = 0; i <= 100; ++i) {
        if (i % 50 == 49)
            runEventsFor(1100); // under the message rate
        last = replyReason(many, many.join(QStringLiteral("realtime:room:%1").arg(i), false, false, false));
    }
    EXPECT_TRUE(last.startsWith("Too many channels")) << last.toStdString();
}

TEST(RealtimeUnderLoad, RoomsNobodyIsInAreJoinedAtABoundedRateWhateverTheAddresses)
{
    // As if from many addresses: the bound per address is lifted.
    BackendProcess backend({"--realtime-join-rate", "100000", "--realtime-new-room-rate", "5"});
    auto host = joined(backend); // the room that exists
    PhoenixTestClient walker(backend.url(), backend.anonKey(), "1.0.0");
    ASSERT_TRUE(walker.waitConnected());
    const QString refusal = QStringLiteral("Too many new rooms on this server; try again in a minute");
    int refused = 0;
    for (int i = 0; i < 20; ++i)
        if (replyReason(walker, walker.join(QStringLiteral("realtime:room:W%1").arg(i, 3, 10, QLatin1Char('0')), false, false, false))
            == refusal)
            ++refused;
    EXPECT_GT(refused, 0); // how many a second: the limiter's tests
    EXPECT_TRUE(backend.output().contains("joins of rooms nobody is in are past the server's rate"));
    // Past the rate, the walker learns nothing more: a room someone is in is refused to it alike.
    EXPECT_EQ(replyReason(walker, walker.join(room, false, false, false)), refusal);
    // Another address still joins it.
    RawConnection friendly(backend.url(), QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(friendly.upgrade(backend.anonKey()));
    friendly.write(joinFrame(room, "friend"));
    EXPECT_TRUE(friendly.waitReceived(R"("status":"ok")")) << backend.output().right(1000).toStdString();
}

// Frames are read whatever the pieces they arrive in: one in the upgrade's own packet, one a byte
// at a time, two in one piece; each is answered, in order.
TEST(RealtimeUnderLoad, FramesAreReadHoweverTheyAreCut)
{
    BackendProcess backend;
    const auto heartbeat = [](int ref) {
        return RawConnection::frame(
            1, R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":")" + QByteArray::number(ref) + R"("})");
    };
    RawConnection connection(backend.url());
    connection.socket().setSocketOption(QAbstractSocket::LowDelayOption, 1);
    ASSERT_TRUE(connection.upgrade(backend.anonKey(), heartbeat(1)));
    EXPECT_TRUE(connection.waitReceived(R"("ref":"1")"));
    for (const char byte : heartbeat(2)) {
        connection.write(QByteArray(1, byte));
        runEventsFor(2);
    }
    EXPECT_TRUE(connection.waitReceived(R"("ref":"2")"));
    connection.write(heartbeat(3) + heartbeat(4));
    EXPECT_TRUE(connection.waitReceived(R"("ref":"4")"));
    const QByteArray received = connection.readUntilClosed(0); // what came so far
    qsizetype at = 0;
    for (const char* ref : {R"("ref":"1")", R"("ref":"2")", R"("ref":"3")", R"("ref":"4")"}) {
        at = received.indexOf(ref, at);
        EXPECT_GE(at, 0) << ref << " in " << received.toStdString();
    }
}

TEST(RealtimeUnderLoad, AFloodOfMessagesIsCutToTheRate)
{
    BackendProcess backend;
    PhoenixTestClient client(backend.url(), backend.anonKey(), "1.0.0");
    ASSERT_TRUE(client.waitConnected());
    for (int i = 0; i < 500; ++i)
        client.send("phoenix", "heartbeat", {});
    // The replies come in one go; once none has come for a while, all have.
    int replies = 0;
    while (client.take([](const PhoenixTestClient::Message& m) { return m.event == "phx_reply"; }, replies ? 300 : 5000))
        ++replies;
    EXPECT_GE(replies, 100);
    EXPECT_LT(replies, 500);
    EXPECT_TRUE(backend.output().contains("messages a second; the rest are dropped"));
}

TEST(RealtimeUnderLoad, UnmaskedAndOversizedFramesCloseTheSocket)
{
    BackendProcess backend;
    const struct {
        const char* what;
        quint8 opcode;
        bool masked;
        QByteArray payload;
        int code;
    } cases[] = {
        {"unmasked", 1, false, R"(["1","1","phoenix","heartbeat",{}])", 1002},
        {"oversized", 1, true, QByteArray(300 * 1024, 'x'), 1009},
        {"a close of one byte", 8, true, QByteArray("\x03", 1), 1002},
        {"a close with a reserved code", 8, true, QByteArray("\x03\xed", 2), 1002},
        {"a normal close", 8, true, QByteArray("\x03\xe8", 2), 1000},
        {"a close without a code", 8, true, QByteArray(), 1000},
    };
    for (const auto& testCase : cases) {
        RawConnection connection(backend.url());
        ASSERT_TRUE(connection.upgrade(backend.anonKey())) << testCase.what;
        if (testCase.payload.size() < 65536) {
            connection.sendFrame(testCase.opcode, testCase.payload, testCase.masked);
        } else {
            // The header alone says too much: the body is never waited for.
            QByteArray header("\x81\xff", 2);
            char length[8];
            qToBigEndian(quint64(testCase.payload.size()), length);
            connection.write(header + QByteArray(length, 8) + QByteArray("\x01\x02\x03\x04", 4));
        }
        EXPECT_EQ(RawConnection::closeCode(connection.readUntilClosed(6000)), testCase.code) << testCase.what;
    }
    expectServing(backend);
}
