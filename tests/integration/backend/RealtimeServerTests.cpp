/*
 * Integration tests of the backend's realtime websocket server, driven through PhoenixTestClient.
 * They cover joining a room, presence tracking and diffs, broadcasts with self and ack, binary
 * broadcasts across protocol versions 1.0.0 and 2.0.0, leaving, heartbeats, idle timeouts, key
 * checks at the upgrade, malformed frames, and SIGTERM shutdown. RealtimeServerTest runs each test
 * for pairs of client versions and shares one backend per suite, started with a raised join rate.
 * RealtimeProtocolTest builds a fresh backend per test, and the other tests start their own with
 * particular options. Assertions wait for messages through takeEvent, takeReply, take and
 * receivesNothing.
 */
#include "BackendProcess.h"
#include "EventWait.h"
#include "PhoenixTestClient.h"
#include "QtPrinters.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Message = PhoenixTestClient::Message;
// Every test uses this topic; on the suite's shared backend it is one room across all tests.
const QString room = QStringLiteral("realtime:room:TEST");

// The parameter holds the protocol version of the first and second client, for example {"1.0.0",
// "2.0.0"}.
class RealtimeServerTest : public testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    // One server for every test of the suite: joins from this one address add up.
    static void SetUpTestSuite() { backend = new BackendProcess({"--realtime-join-rate", "1000"}); }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }

    // A connected client of the given version, joined to the room.
    std::unique_ptr<PhoenixTestClient> member(const char* vsn, bool self = false, bool ack = false)
    {
        // Consumes the join reply and the presence_state that follows, so a test's next takeEvent
        // sees only later messages. The reply must be ok with an empty postgres_changes list.
        // Failures are EXPECTs, so the client is returned even when joining went wrong.
        auto client = std::make_unique<PhoenixTestClient>(backend->url(), backend->anonKey(), QString::fromUtf8(vsn));
        EXPECT_TRUE(client->waitConnected());
        const QString ref = client->join(room, self, ack);
        const auto reply = client->takeReply(ref);
        EXPECT_TRUE(reply);
        if (reply) {
            EXPECT_EQ(reply->payload, (QJsonObject{{"status", "ok"}, {"response", QJsonObject{{"postgres_changes", QJsonArray()}}}}));
            EXPECT_EQ(reply->joinRef.toString(), vsn[0] == '2' ? ref : QString()); // vsn 1.0.0 carries no join_ref
        }
        const auto state = client->takeEvent(room, QStringLiteral("presence_state"));
        EXPECT_TRUE(state);
        return client;
    }

    static QJsonObject joins(const Message& diff) { return diff.payload.value("joins").toObject(); }
    static QJsonObject leaves(const Message& diff) { return diff.payload.value("leaves").toObject(); }
    // Presence entries map a key to an object whose metas array holds its states; this takes the
    // first meta of the first key, or an empty object when entries is empty.
    static QJsonObject firstMeta(const QJsonObject& entries)
    {
        return entries.isEmpty() ? QJsonObject() : entries.begin()->toObject().value("metas").toArray().first().toObject();
    }

    static BackendProcess* backend;
};

BackendProcess* RealtimeServerTest::backend = nullptr;

}

// Two members of the given versions watch each other's presence: a tracks, b observes every
// change, and a newcomer reads the resulting state.
TEST_P(RealtimeServerTest, PresenceJoinsUpdatesAndLeaves)
{
    auto [vsnA, vsnB] = GetParam();
    auto a = member(vsnA);
    auto b = member(vsnB);

    const QString trackRef = a->track(room, {{"id", "player-a"}, {"skin", "cat"}});
    // The track push gets its own ok reply before any diff is read.
    EXPECT_EQ(a->takeReply(trackRef)->payload.value("status").toString(), "ok");
    // The tracker receives its own join diff as well as the other member.
    for (PhoenixTestClient* client : {a.get(), b.get()}) {
        const auto diff = client->takeEvent(room, "presence_diff");
        ASSERT_TRUE(diff);
        EXPECT_EQ(firstMeta(joins(*diff)).value("skin").toString(), "cat");
        EXPECT_TRUE(leaves(*diff).isEmpty());
        EXPECT_TRUE(diff->joinRef.isNull() || diff->joinRef.isUndefined()); // none in vsn 1.0.0, null in 2.0.0
    }

    // The same presence again changes nothing; a changed one is one diff with both sides.
    a->track(room, {{"id", "player-a"}, {"skin", "cat"}});
    EXPECT_TRUE(b->receivesNothing([](const Message& m) { return m.event == "presence_diff"; }));
    a->track(room, {{"id", "player-a"}, {"skin", "tiger"}});
    const auto update = b->takeEvent(room, "presence_diff");
    ASSERT_TRUE(update);
    EXPECT_EQ(joins(*update).keys(), leaves(*update).keys());
    EXPECT_EQ(firstMeta(joins(*update)).value("skin").toString(), "tiger");
    EXPECT_EQ(firstMeta(leaves(*update)).value("skin").toString(), "cat");
    // Ties the new meta to the one it replaced: the joined meta's phx_ref_prev is the left meta's
    // phx_ref.
    EXPECT_EQ(firstMeta(joins(*update)).value("phx_ref_prev"), firstMeta(leaves(*update)).value("phx_ref"));

    // A newcomer sees the current state.
    auto c = std::make_unique<PhoenixTestClient>(backend->url(), backend->anonKey(), QString::fromUtf8(vsnB));
    ASSERT_TRUE(c->waitConnected());
    c->join(room);
    const auto state = c->takeEvent(room, "presence_state");
    ASSERT_TRUE(state);
    EXPECT_EQ(firstMeta(state->payload).value("skin").toString(), "tiger");

    // Closing the socket leaves.
    a->socket().close();
    const auto gone = b->takeEvent(room, "presence_diff");
    ASSERT_TRUE(gone);
    EXPECT_TRUE(joins(*gone).isEmpty());
    EXPECT_EQ(firstMeta(leaves(*gone)).value("id").toString(), "player-a");
}

// sender joins with ack but without self, echo with self but without ack, and other with neither.
TEST_P(RealtimeServerTest, BroadcastsReachOthersAndHonourSelfAndAck)
{
    auto [vsnA, vsnB] = GetParam();
    auto sender = member(vsnA, /*self*/ false, /*ack*/ true);
    auto other = member(vsnB);
    auto echo = member(vsnA, /*self*/ true);

    const QJsonObject tap{
        {"type", "broadcast"}, {"event", "wumpets_event"}, {"payload", QJsonObject{{"playerId", "p1"}, {"event", "tap_left"}}}};
    const QString ref = sender->send(room, "broadcast", tap);
    EXPECT_EQ(sender->takeReply(ref)->payload.value("status").toString(), "ok"); // ack asked for
    const auto received = other->takeEvent(room, "broadcast");
    ASSERT_TRUE(received);
    // The receiver gets the payload exactly as sent, with a null ref because the server pushes it
    // rather than replying.
    EXPECT_EQ(received->payload, tap);
    EXPECT_TRUE(received->ref.isNull());
    EXPECT_TRUE(sender->receivesNothing([](const Message& m) { return m.event == "broadcast"; }));

    // With self, the sender hears itself; without ack, no reply comes.
    const QString echoRef = echo->send(room, "broadcast", tap);
    EXPECT_TRUE(echo->takeEvent(room, "broadcast"));
    EXPECT_TRUE(echo->receivesNothing([&](const Message& m) { return m.ref.toString() == echoRef; }));
}

// A 2.0.0 client sends a binary broadcast. Receivers on 2.0.0 must get it as binary with the event
// name and raw body. Receivers on 1.0.0 must get a JSON broadcast whose payload is the parsed
// body.
TEST_P(RealtimeServerTest, BinaryBroadcastsReachEveryVersion)
{
    auto [vsnA, vsnB] = GetParam();
    auto v2 = member("2.0.0");
    auto a = member(vsnA);
    auto b = member(vsnB);
    const QString joinRef = QStringLiteral("1");
    v2->sendBinaryBroadcast(room, joinRef, "wumpets_event", R"({"event":"tap_both"})");
    for (PhoenixTestClient* client : {a.get(), b.get()}) {
        const auto got = client->takeEvent(room, "broadcast");
        ASSERT_TRUE(got) << client->vsn().toStdString();
        if (client->vsn().startsWith('2')) {
            EXPECT_TRUE(got->binary);
            EXPECT_EQ(got->binaryEvent, "wumpets_event");
            EXPECT_EQ(QJsonDocument::fromJson(got->binaryBody).object().value("event").toString(), "tap_both");
        } else {
            EXPECT_EQ(got->payload,
                (QJsonObject{{"type", "broadcast"}, {"event", "wumpets_event"}, {"payload", QJsonObject{{"event", "tap_both"}}}}));
        }
    }
}

TEST_P(RealtimeServerTest, LeaveRepliesClosesAndTellsTheOthers)
{
    auto [vsnA, vsnB] = GetParam();
    auto a = member(vsnA);
    auto b = member(vsnB);
    // a tracks so that b has a presence to see leave when a's membership is replaced.
    a->track(room, {{"id", "leaver"}});
    ASSERT_TRUE(b->takeEvent(room, "presence_diff"));
    const QString joinRef = a->join(room); // joining again replaces the membership
    // The old membership is closed before the new join is answered.
    EXPECT_TRUE(a->takeEvent(room, "phx_close"));
    EXPECT_TRUE(a->takeReply(joinRef));
    ASSERT_TRUE(b->takeEvent(room, "presence_diff")); // the old membership's presence left

    // After phx_leave the reply is ok and the close carries the ref of the latest join, not the
    // first.
    const QString ref = a->send(room, "phx_leave", {});
    EXPECT_EQ(a->takeReply(ref)->payload.value("status").toString(), "ok");
    const auto close = a->takeEvent(room, "phx_close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->ref.toString(), joinRef);
    // Messages on a topic left are refused.
    const QString after = a->send(room, "broadcast", {{"type", "broadcast"}, {"event", "x"}, {"payload", QJsonObject()}});
    EXPECT_EQ(a->takeReply(after)->payload.value("response").toObject().value("reason").toString(), "unmatched topic");
}

// Three pairs: both 1.0.0, both 2.0.0, and 1.0.0 with 2.0.0; names such as v1_with_v2 come from
// the first digit of each version.
INSTANTIATE_TEST_SUITE_P(Versions, RealtimeServerTest,
    testing::Values(std::pair{"1.0.0", "1.0.0"}, std::pair{"2.0.0", "2.0.0"}, std::pair{"1.0.0", "2.0.0"}), [](const auto& info) {
        return std::string(info.param.first[0] == '1' ? "v1" : "v2") + "_with_" + (info.param.second[0] == '1' ? "v1" : "v2");
    });

// The backend is a member, so each test of this fixture gets a fresh one with default options.
class RealtimeProtocolTest : public testing::Test {
protected:
    BackendProcess backend;
};

// On the phoenix topic a heartbeat gets ok with an empty response. Joins to a topic without the
// realtime: prefix, or with nothing after it, are refused with unmatched topic.
TEST_F(RealtimeProtocolTest, HeartbeatsAndTopicsOutsideRealtimeAreAnswered)
{
    PhoenixTestClient client(backend.url(), backend.anonKey(), "2.0.0");
    ASSERT_TRUE(client.waitConnected());
    const QString heartbeat = client.send("phoenix", "heartbeat", {}, QString());
    EXPECT_EQ(client.takeReply(heartbeat)->payload, (QJsonObject{{"status", "ok"}, {"response", QJsonObject()}}));
    for (const char* topic : {"lobby", "realtime:"}) {
        const QString ref = client.join(topic);
        EXPECT_EQ(client.takeReply(ref)->payload.value("response").toObject().value("reason").toString(), "unmatched topic") << topic;
    }
}

TEST(RealtimeIdle, SilentSocketsAreClosedAndLeaveTheirRooms)
{
    // Idle timeout of one second. Each loop pass sends chatty's heartbeat, then waits up to 300 ms
    // for silent to drop, for at most five seconds in all. chatty must then see a diff with
    // exactly one leave.
    BackendProcess backend({QStringLiteral("--realtime-idle-timeout"), QStringLiteral("1")});
    PhoenixTestClient silent(backend.url(), backend.anonKey(), "1.0.0");
    PhoenixTestClient chatty(backend.url(), backend.anonKey(), "1.0.0");
    ASSERT_TRUE(silent.waitConnected() && chatty.waitConnected());
    silent.join(room);
    chatty.join(room);
    silent.track(room, {{"id", "silent"}});
    QElapsedTimer alive;
    alive.start();
    // Heartbeats keep one socket open while the other says nothing, until the silent one is closed.
    while (silent.isConnected() && alive.elapsed() < 5000) {
        chatty.send("phoenix", "heartbeat", {}, QString());
        waitUntil([&] { return !silent.isConnected(); }, 300);
    }
    EXPECT_FALSE(silent.isConnected());
    EXPECT_TRUE(chatty.isConnected());
    EXPECT_TRUE(chatty.take([](const PhoenixTestClient::Message& m) {
        return m.event == "presence_diff" && m.payload.value("leaves").toObject().size() == 1;
    }));
}

// Starts the binary directly on port 0 and waits up to 20 seconds for "listening on" in stdout.
TEST(BackendShutdown, SigtermEndsTheServerCleanly)
{
    QTemporaryDir dir;
    QProcess server;
    server.start(QStringLiteral(WUMPETS_BACKEND_PATH), {"--data-dir", dir.path(), "--port", "0"});
    ASSERT_TRUE(server.waitForStarted());
    QByteArray output;
    // Each read is appended to output, since the phrase may arrive split across reads.
    ASSERT_TRUE(waitUntil([&] { return (output += server.readAllStandardOutput()).contains("listening on"); }, 20000));
    // terminate sends SIGTERM; the process must end by itself within five seconds with a normal
    // exit status and code 0.
    server.terminate();
    ASSERT_TRUE(server.waitForFinished(5000));
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 0);
}

TEST_F(RealtimeProtocolTest, BadKeysAreRefusedAtTheUpgrade)
{
    // An empty key, a nonsense key, and the anon key with an extra character must each fail to
    // connect within 1.5 seconds. The server log must record a refusal.
    for (const QByteArray& key : {QByteArray(), QByteArray("nonsense"), backend.anonKey() + "x"}) {
        PhoenixTestClient client(backend.url(), key, "1.0.0");
        EXPECT_FALSE(waitUntil([&] { return client.isConnected(); }, 1500)) << key.toStdString();
    }
    EXPECT_TRUE(backend.output().contains("realtime: refused"));
}

// rogue sends malformed text and binary frames into the room bystander is in. Only the pushes with
// refs 9 and 10 get replies the test checks: a track payload that is not a map, and an unknown
// event.
TEST_F(RealtimeProtocolTest, MalformedFramesDisturbNobody)
{
    PhoenixTestClient bystander(backend.url(), backend.anonKey(), "1.0.0");
    PhoenixTestClient rogue(backend.url(), backend.anonKey(), "2.0.0");
    ASSERT_TRUE(bystander.waitConnected() && rogue.waitConnected());
    bystander.join(room);
    rogue.join(room);
    ASSERT_TRUE(bystander.takeEvent(room, "presence_state"));

    rogue.sendRaw("not json at all");
    rogue.sendRaw(R"({"topic":"x"})");
    rogue.sendRaw(R"([1,2,3])");
    rogue.sendRaw(R"([null,"9","realtime:room:TEST","presence",{"event":"track","payload":"not a map"}])");
    rogue.sendRaw(R"([null,"10","realtime:room:TEST","nonsense",{}])");
    rogue.sendRawBinary(QByteArray("\x03\xff\xff\xff", 4));
    rogue.sendRawBinary(QByteArray("\x09garbage"));
    rogue.sendRawBinary(QByteArray("\x03\x00\x00\x15\x01\x00\x01realtime:room:TESTxyz{not json", 33));
    EXPECT_EQ(
        rogue.takeReply("9")->payload.value("response").toObject().value("reason").toString(), "Presence track payload must be a map");
    EXPECT_EQ(rogue.takeReply("10")->payload.value("status").toString(), "error");

    // Too large a frame ends only the sender's socket.
    rogue.sendRaw(QString(400 * 1024, QLatin1Char('x')));
    EXPECT_TRUE(rogue.waitDisconnected());

    // A client that joins and broadcasts after rogue is gone must still reach bystander, so
    // neither the room nor the other socket was disturbed.
    PhoenixTestClient later(backend.url(), backend.anonKey(), "2.0.0");
    ASSERT_TRUE(later.waitConnected());
    later.join(room);
    ASSERT_TRUE(later.takeEvent(room, "presence_state"));
    later.send(room, "broadcast", {{"type", "broadcast"}, {"event", "still"}, {"payload", QJsonObject{{"ok", true}}}});
    const auto got = bystander.takeEvent(room, "broadcast");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->payload.value("event").toString(), "still");
}
