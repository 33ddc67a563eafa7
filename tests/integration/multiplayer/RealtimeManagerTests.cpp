/*
 * Tests the RealtimeManager inside RoomMember objects that join rooms on a real BackendProcess.
 * The RoomTest fixture gives each test a new backend with two members, Alice and Bob.
 * PhoenixTestClient peers speak the wire protocol by hand to send forged, malformed or flooding
 * messages. JavaScriptPeer runs the JavaScript client under node and talks to it in JSON lines
 * over stdin and stdout. Many checks capture stdout around the steps and look for the manager's
 * log lines.
 */
#include "BackendProcess.h"
#include "EventWait.h"
#include "PhoenixTestClient.h"
#include "RoomMember.h"
#include "ScriptedServer.h"
#include "TaskRunner.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so each test starts its own backend. Members are
// destroyed in reverse order of declaration, so Bob and Alice go away before the backend they are
// connected to.
class RoomTest : public testing::Test {
protected:
    void SetUp() override
    {
        alice = std::make_unique<RoomMember>(backend.url(), backend.anonKey(), "Alice");
        bob = std::make_unique<RoomMember>(backend.url(), backend.anonKey(), "Bob");
    }

    // An ASSERT here only returns from join, so the calling test goes on after a failed join and
    // fails at its next expectation.
    static void join(RoomMember& member, const QString& code)
    {
        const auto outcome = run(member.manager.joinRoom(code));
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    }
    // A peer speaking the wire protocol by hand, joined to the topic; nothing when it could not be.
    std::unique_ptr<PhoenixTestClient> rogueIn(const QString& topic)
    {
        // The "1.0.0" is the protocol version; the heartbeat test counts "connected (vsn 1.0.0)"
        // lines in the backend output.
        auto rogue = std::make_unique<PhoenixTestClient>(backend.url(), backend.anonKey(), "1.0.0");
        if (!rogue->waitConnected())
            return nullptr;
        rogue->join(topic);
        // A peer counts as joined only once it gets presence_state; until then, messages it sends
        // could arrive before it is in the topic.
        if (!rogue->takeEvent(topic, "presence_state"))
            return nullptr;
        return rogue;
    }
    bool bothSeeEachOther()
    {
        // Looks each member up by the other's local player id, using waitUntil's default timeout.
        return waitUntil([&] { return alice->player(bob->manager.localPlayerId()) && bob->player(alice->manager.localPlayerId()); });
    }

    BackendProcess backend;
    std::unique_ptr<RoomMember> alice;
    std::unique_ptr<RoomMember> bob;
};

}

TEST_F(RoomTest, MembersSeeEachOtherAndTheirTaps)
{
    testing::internal::CaptureStdout();
    join(*alice, "ab12");
    // The code is stored in upper case, whatever case it was given in.
    EXPECT_EQ(alice->manager.currentRoomCode(), QStringLiteral("AB12"));
    EXPECT_TRUE(alice->manager.isConnected());
    ASSERT_EQ(alice->manager.players().size(), 1);
    EXPECT_EQ(alice->manager.players()[0].id, alice->manager.localPlayerId());
    // A member who has not tapped yet shows the idle event.
    EXPECT_EQ(alice->manager.players()[0].lastEvent, WumpetsEvent::idle);
    join(*bob, "AB12");
    ASSERT_TRUE(bothSeeEachOther());
    EXPECT_EQ(alice->manager.players()[0].id, alice->manager.localPlayerId()); // the local player stays first
    EXPECT_EQ(bob->player(alice->manager.localPlayerId())->name, "Alice");
    EXPECT_EQ(bob->player(alice->manager.localPlayerId())->skin, "cat");

    alice->manager.broadcastEvent(WumpetsEvent::tapLeft);
    alice->manager.broadcastEvent(WumpetsEvent::tapBoth);
    ASSERT_TRUE(waitUntil([&] { return bob->events.size() == 2; }));
    EXPECT_EQ(bob->events[0], qMakePair(alice->manager.localPlayerId(), WumpetsEvent::tapLeft));
    EXPECT_EQ(bob->events[1].second, WumpetsEvent::tapBoth);
    EXPECT_EQ(bob->player(alice->manager.localPlayerId())->lastEvent, WumpetsEvent::tapBoth);
    EXPECT_TRUE(alice->events.isEmpty()); // own taps do not come back
    const std::string log = testing::internal::GetCapturedStdout();
    // Each of these lines must appear somewhere in the captured log; the order is not checked.
    for (const char* line :
        {"[JOIN] Tracking presence: skin=cat, skinURLs=nil", "[PRESENCE] Listener started", "[RECEIVE] Broadcast listener started",
            "[PRESENCE] Skipping own presence", "[PRESENCE] Added remote player: Alice with skin: cat",
            "[PRESENCE] No skinURLs for player Alice", "[RECEIVE] Calling onRemoteEvent callback"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(RoomTest, APeersNameIsOneLineOnScreen)
{
    // From presence, and from a tap of a member whose presence has not arrived.
    alice->names.setPlayerName(QString::fromUtf8("Evil\nName\r\u2028two\tlines"));
    join(*alice, "ab12");
    join(*bob, "AB12");
    ASSERT_TRUE(bothSeeEachOther());
    EXPECT_EQ(bob->player(alice->manager.localPlayerId())->name, "Evil Name  two lines");

    RoomMember carol(backend.url(), backend.anonKey(), QString::fromUtf8("Carol\u0007\n"));
    join(carol, "AB12");
    carol.manager.broadcastEvent(WumpetsEvent::tapLeft);
    ASSERT_TRUE(waitUntil([&] { return bob->player(carol.manager.localPlayerId()) != nullptr; }));
    // The bell and the newline each become a space, which leaves "Carol" followed by two spaces.
    EXPECT_EQ(bob->player(carol.manager.localPlayerId())->name, "Carol  ");
}

TEST_F(RoomTest, ASkinChangeUpdatesTheMemberWithoutRemovingIt)
{
    join(*alice, "SKIN");
    join(*bob, "SKIN");
    ASSERT_TRUE(bothSeeEachOther());
    // Alice caches the cloud skin and loads the cloud skins before she selects it, so her presence
    // can carry that skin's frame URLs.
    ASSERT_TRUE(run(alice->skins.ensureCloudSkinCached("Bonk_tier_2")).ok());
    run(alice->skins.loadCloudSkins());
    alice->world.store.preferences().setString("selectedSkin", "Bonk_tier_2");
    // Capture starts just before updatePresence, so the log holds Bob's update line and download
    // line for this change only.
    testing::internal::CaptureStdout();
    alice->manager.updatePresence();
    const QString aliceId = alice->manager.localPlayerId();
    ASSERT_TRUE(waitUntil([&] { return bob->player(aliceId) && bob->player(aliceId)->skin == "Bonk_tier_2"; }));
    // The peer downloads the new skin's frames under its name.
    ASSERT_TRUE(waitUntil([&] { return bob->skins.getSkin("Bonk_tier_2") && bob->skins.getSkin("Bonk_tier_2")->hasAllFrames(); }));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(bob->player(aliceId)->skinURLs);
    EXPECT_TRUE(alice->player(aliceId)); // our own update does not remove us either
    EXPECT_EQ(alice->player(aliceId)->skin, "Bonk_tier_2");
    // The log line shows that the member was updated from cat to the new skin, not removed and
    // added again.
    EXPECT_NE(log.find("[PRESENCE] Updated remote player: Alice, skin: cat -> Bonk_tier_2"), std::string::npos) << log;
    EXPECT_NE(log.find("[PRESENCE] Finished downloading skin: Bonk_tier_2"), std::string::npos) << log;
}

TEST_F(RoomTest, LeavingAndMovingRoomsRemoveTheMember)
{
    join(*alice, "LEAV");
    join(*bob, "LEAV");
    ASSERT_TRUE(bothSeeEachOther());
    testing::internal::CaptureStdout();
    join(*bob, "ZZ99"); // joining another room leaves this one
    const std::string log = testing::internal::GetCapturedStdout();
    // Both listeners for the old room must have ended before the new room's code is checked.
    EXPECT_NE(log.find("[PRESENCE] Listener ended"), std::string::npos);
    EXPECT_NE(log.find("[RECEIVE] Broadcast listener ended"), std::string::npos);
    EXPECT_TRUE(waitUntil([&] { return !alice->player(bob->manager.localPlayerId()); }));
    EXPECT_EQ(bob->manager.currentRoomCode(), QStringLiteral("ZZ99"));
    ASSERT_EQ(bob->manager.players().size(), 1);

    alice->manager.leaveRoom();
    EXPECT_FALSE(alice->manager.isConnected());
    EXPECT_TRUE(alice->manager.players().isEmpty());
    // Holds no room code once the member has left.
    EXPECT_FALSE(alice->manager.currentRoomCode());
    // Nothing follows this call; it must do nothing and fail nothing.
    alice->manager.broadcastEvent(WumpetsEvent::tapLeft); // outside a room: nothing
}

TEST_F(RoomTest, ARefusedJoinReportsTheError)
{
    // The member uses a key the backend refuses, so the join fails with a 401.
    RoomMember intruder(backend.url(), "not-a-key", "Mallory");
    const auto outcome = run(intruder.manager.joinRoom("AB12"));
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.error.startsWith("Could not connect to the realtime service")) << outcome.error.toStdString();
    // The error keeps the HTTP status from the refused upgrade.
    EXPECT_TRUE(outcome.error.contains("401")) << outcome.error.toStdString();
    EXPECT_FALSE(intruder.manager.isConnected());
    EXPECT_TRUE(intruder.manager.players().isEmpty());
}

// No fixture or backend here. One address answers the websocket path with 503; the other had a
// listener that was closed, so connecting to it is refused. Either way, the error must carry the
// reason.
TEST(RoomJoinFailure, KeepsTheTransportOrServerReason)
{
    ScriptedServer unavailable;
    unavailable.on("/realtime/v1/websocket", {503, "busy", "text/plain"});
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close(); // nothing listens there any more
    const std::pair<QString, const char*> cases[] = {{unavailable.url(), "503"}, {nobody, "Connection refused"}};
    for (const auto& [url, reason] : cases) {
        RoomMember member(url, "key", "Alice");
        const auto outcome = run(member.manager.joinRoom("AB12"));
        EXPECT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error.contains(QLatin1String(reason))) << outcome.error.toStdString();
    }
}

TEST_F(RoomTest, TheRoomIsWholeAgainAfterTheBackendRestarts)
{
    // The list holds the reconnect delays in milliseconds; as the trace in the next test shows,
    // the last delay repeats once the list runs out.
    for (RoomMember* member : {alice.get(), bob.get()})
        member->client.setTimings(1000, {100, 200, 500});
    join(*alice, "BACK");
    join(*bob, "BACK");
    ASSERT_TRUE(bothSeeEachOther());
    ASSERT_TRUE(backend.restart());
    // Connected again is not enough: taps flow once the room is joined again.
    ASSERT_TRUE(waitUntil([&] { return alice->manager.isConnected() && bob->manager.isConnected(); }, 15000));
    EXPECT_TRUE(bothSeeEachOther());
    // Taps flow again over the new connection.
    bob->manager.broadcastEvent(WumpetsEvent::tapRight);
    ASSERT_TRUE(waitUntil([&] { return !alice->events.isEmpty(); }, 5000));
    EXPECT_EQ(alice->events.last().second, WumpetsEvent::tapRight);
}

TEST_F(RoomTest, TheRoomIsRejoinedAfterAnOutageThatSpansManyReconnectAttempts)
{
    for (RoomMember* member : {alice.get(), bob.get()})
        member->client.setTimings(1000, {100, 200, 300});
    join(*alice, "LONG");
    join(*bob, "LONG");
    ASSERT_TRUE(bothSeeEachOther());
    testing::internal::CaptureStdout();
    // Down for 2 s: attempts after 0.1, 0.3, 0.6, 0.9 ... s all fail before one succeeds.
    ASSERT_TRUE(backend.restart(2000));
    ASSERT_TRUE(waitUntil([&] { return alice->manager.isConnected() && bob->manager.isConnected(); }, 15000));
    // Capture stops before any ASSERT below can return while stdout is still captured.
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[JOIN] Lost the connection to room LONG; rejoining when it is back"), std::string::npos) << log;
    EXPECT_NE(log.find("[JOIN] Rejoined room LONG"), std::string::npos) << log;
    EXPECT_EQ(alice->manager.currentRoomCode(), QStringLiteral("LONG"));
    EXPECT_TRUE(bothSeeEachOther());
    // Once the room has settled, each list is whole again: the local player first, then the other.
    const auto whole = [](RoomMember* member) { return member->manager.players().size() == 2; };
    EXPECT_TRUE(waitUntil([&] { return whole(alice.get()) && whole(bob.get()); }));
    for (const auto& [member, other] : {std::pair{alice.get(), bob.get()}, std::pair{bob.get(), alice.get()}}) {
        const QList<RoomPlayer> players = member->manager.players();
        ASSERT_EQ(players.size(), 2) << member->names.playerName().toStdString();
        EXPECT_EQ(players[0].id, member->manager.localPlayerId());
        EXPECT_EQ(players[1].id, other->manager.localPlayerId());
    }
    alice->manager.broadcastEvent(WumpetsEvent::tapLeft);
    ASSERT_TRUE(waitUntil([&] { return !bob->events.isEmpty(); }, 5000));
    EXPECT_EQ(bob->events.last().second, WumpetsEvent::tapLeft);
}

TEST_F(RoomTest, AnUnansweredHeartbeatLeadsToAReconnect)
{
    // Only Alice gets the short 300 ms setting, so she is the one who notices the frozen server
    // within the 3 s wait.
    alice->client.setTimings(300, {100, 200, 500});
    join(*alice, "BEAT");
    join(*bob, "BEAT");
    ASSERT_TRUE(bothSeeEachOther());
    // A frozen server keeps the socket open but answers nothing: only the heartbeat can tell.
    backend.freeze(true);
    // The client's socket drops before the manager's; the manager then reports that it is not
    // joined but keeps the room code, so it can rejoin the same room.
    ASSERT_TRUE(waitUntil([&] { return !alice->client.isConnected(); }, 3000));
    EXPECT_FALSE(alice->manager.isConnected()); // not joined: the manager says so, and keeps the room
    EXPECT_EQ(alice->manager.currentRoomCode(), QStringLiteral("BEAT"));
    backend.freeze(false);
    ASSERT_TRUE(waitUntil([&] { return alice->manager.isConnected(); }, 5000));
    EXPECT_TRUE(bothSeeEachOther());
    // The backend logs one line per connection, so more than two lines means Alice connected a
    // second time.
    EXPECT_GT(backend.output().count("connected (vsn 1.0.0)"), 2); // Alice's first and second connection, and Bob's
    bob->manager.broadcastEvent(WumpetsEvent::tapLeft);
    ASSERT_TRUE(waitUntil([&] { return !alice->events.isEmpty(); }, 5000));
}

TEST_F(RoomTest, TapsFromIdsNotInTheRoomAddNoPlayer)
{
    join(*alice, "GHST");
    const QString topic = "realtime:room:GHST";
    const std::unique_ptr<PhoenixTestClient> peer = rogueIn(topic);
    ASSERT_TRUE(peer);
    PhoenixTestClient& rogue = *peer;
    // The rogue is tracked as "r" first, so it is a member; its own tap further down must still
    // play.
    rogue.track(topic, {{"id", "r"}, {"name", "Rogue"}, {"skin", "cat"}});
    ASSERT_TRUE(waitUntil([&] { return alice->player("r") != nullptr; }));

    testing::internal::CaptureStdout();
    const auto tap = [&](const QString& id) {
        rogue.send(topic, "broadcast",
            {{"type", "broadcast"}, {"event", "wumpets_event"},
                {"payload", QJsonObject{{"playerId", id}, {"playerName", "Ghost"}, {"skin", "cat"}, {"event", "tap_left"}}}});
    };
    for (int i = 0; i < 50; ++i)
        tap(QStringLiteral("ghost-%1").arg(i));
    // This tap is sent last on the same socket as the 50 ghost taps, so waiting for it to arrive
    // gives the ghost taps time to be handled first.
    tap("r"); // a member's tap still plays
    ASSERT_TRUE(waitUntil([&] { return !alice->events.isEmpty(); }));
    const std::string log = testing::internal::GetCapturedStdout();
    // The room holds only Alice and "r"; none of the ghost ids was added.
    EXPECT_EQ(alice->manager.players().size(), 2);
    EXPECT_EQ(alice->events, (QList<QPair<QString, WumpetsEvent>>{{"r", WumpetsEvent::tapLeft}}));
    EXPECT_NE(log.find("[RECEIVE] Ignoring a tap from a player not in the room"), std::string::npos) << log;
    EXPECT_EQ(log.find("ghost-"), std::string::npos) << log; // nor do invented names fill the log
}

TEST_F(RoomTest, NoMemberCanRenameOrRemoveAnother)
{
    join(*alice, "MINE");
    join(*bob, "MINE");
    ASSERT_TRUE(bothSeeEachOther());
    const QString topic = "realtime:room:MINE";
    const QString bobId = bob->manager.localPlayerId();
    const QJsonObject impostor{{"id", bobId}, {"name", "Impostor"}, {"skin", "dog"}};

    // Bob's presence key, as every member sees it.
    auto spy = std::make_unique<PhoenixTestClient>(backend.url(), backend.anonKey(), "1.0.0");
    ASSERT_TRUE(spy->waitConnected());
    spy->join(topic);
    const auto state = spy->takeEvent(topic, "presence_state");
    QString bobKey;
    ASSERT_TRUE(state);
    // Finds the presence key whose first meta has Bob's id. The rogue reuses this key in the
    // second round of the loop.
    for (auto it = state->payload.begin(); it != state->payload.end(); ++it)
        if (it.value().toObject().value("metas").toArray().first().toObject().value("id") == bobId)
            bobKey = it.key();
    ASSERT_FALSE(bobKey.isEmpty());

    // Bob's id under a key of the rogue's own, then under Bob's own key: neither renames Bob,
    // and neither takes him away when it leaves.
    for (const QString& key : {QString(), bobKey}) {
        SCOPED_TRACE(key.isEmpty() ? "its own key" : "Bob's key");
        PhoenixTestClient rogue(backend.url(), backend.anonKey(), "1.0.0");
        ASSERT_TRUE(rogue.waitConnected());
        // When the key is empty, the rogue keeps a presence key of its own; otherwise it joins
        // under Bob's key.
        rogue.join(topic, false, false, true, key);
        ASSERT_TRUE(rogue.takeEvent(topic, "presence_state"));
        rogue.track(topic, impostor);
        // Waits until the spy has seen the impostor's join, so the 200 ms that follow start after
        // Alice could have seen it too.
        ASSERT_TRUE(spy->take([](const PhoenixTestClient::Message& m) {
            return m.event == "presence_diff" && !m.payload.value("joins").toObject().isEmpty();
        }));
        giveTimeForWhatMustNotHappen(200); // Alice taking the impostor's name
        EXPECT_EQ(alice->player(bobId)->name, "Bob");
        rogue.socket().close();
        // Waits until the spy has seen the rogue leave before checking that Alice kept Bob.
        ASSERT_TRUE(spy->take([](const PhoenixTestClient::Message& m) {
            return m.event == "presence_diff" && !m.payload.value("leaves").toObject().isEmpty();
        }));
        giveTimeForWhatMustNotHappen(200); // Alice losing Bob with the impostor
        ASSERT_TRUE(alice->player(bobId));
        EXPECT_EQ(alice->player(bobId)->name, "Bob");
        EXPECT_EQ(alice->manager.players().size(), 2);
    }
    // Bob himself still changes and leaves as before.
    bob->manager.leaveRoom();
    EXPECT_TRUE(waitUntil([&] { return !alice->player(bobId); }));
}

TEST_F(RoomTest, AMemberThatKeepsChangingSkinsIsFetchedFromAtAMeasuredRate)
{
    // Alice fetches a remote skin at most once every 800 ms.
    alice->manager.setSkinFetchInterval(800);
    join(*alice, "SWAP");
    const QString topic = "realtime:room:SWAP";
    const std::unique_ptr<PhoenixTestClient> peer = rogueIn(topic);
    ASSERT_TRUE(peer);
    const QString base = backend.url() + "/storage/v1/object/public/skins/Bonk_tier_1/";
    const QJsonObject frames{{"idle", base + "idle.png"}, {"tapLeft", base + "tap_left.png"}, {"tapRight", base + "tap_right.png"},
        {"tapBoth", base + "tap_both.png"}};
    // Counts the storage requests made so far, so that only this test's fetches are compared
    // below.
    const qsizetype before = backend.outputUpToNow().count("GET /storage");
    // Twenty skins in a burst: one fetch at once (of the latest it has seen by then), perhaps one
    // more of the last when the interval ends, and none of those between.
    for (int i = 0; i < 20; ++i)
        peer->track(topic, {{"id", "r"}, {"name", "Rogue"}, {"skin", QStringLiteral("rogue_skin_%1").arg(i)}, {"skinURLs", frames}});
    ASSERT_TRUE(waitUntil([&] { return alice->player("r") && alice->player("r")->skin == "rogue_skin_19"; }));
    ASSERT_TRUE(
        waitUntil([&] { return alice->skins.getSkin("rogue_skin_19") && alice->skins.getSkin("rogue_skin_19")->hasAllFrames(); }, 5000));
    giveTimeForWhatMustNotHappen(300); // more fetches
    // Each skin has four frames, so at most two skins' worth of fetches is 8 requests: the first
    // fetch at once, and perhaps the last skin when the interval ends.
    EXPECT_LE(backend.output().count("GET /storage") - before, 8); // two skins of four frames
    // Intermediate skins that were never fetched leave no custom skin behind.
    EXPECT_LE(alice->skins.customSkins().size(), 2);
}

TEST_F(RoomTest, AFloodOfTapsIsPlayedButLoggedAndRedrawnInMeasure)
{
    join(*alice, "FLUD");
    join(*bob, "FLUD");
    ASSERT_TRUE(bothSeeEachOther());
    int redraws = 0;
    QObject::connect(&alice->manager, &RealtimeManager::lastTapsChanged, [&] { ++redraws; });
    testing::internal::CaptureStdout();
    for (int i = 0; i < 90; ++i)
        bob->manager.broadcastEvent(i % 2 ? WumpetsEvent::tapRight : WumpetsEvent::tapLeft);
    // The result is kept, and checked only after capture stops, so that a failed ASSERT cannot
    // return while stdout is still captured.
    const bool allArrived = waitUntil([&] { return alice->events.size() == 90; }, 10000);
    // Runs pending queued events, so redraws and log lines already scheduled are counted before
    // the log is read.
    runQueuedEvents();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(allArrived) << alice->events.size();
    // Every tap plays; the list redraws at most once a frame; each line shows once a second.
    EXPECT_LT(redraws, 90);
    size_t parsed = 0;
    for (size_t at = log.find("[RECEIVE] Parsed: playerId="); at != std::string::npos; at = log.find("[RECEIVE] Parsed: playerId=", at + 1))
        ++parsed;
    // With each such line shown at most once a second, 90 taps that arrive within a few seconds
    // give only a few Parsed lines.
    EXPECT_LE(parsed, 4u) << log;
}

TEST_F(RoomTest, MalformedMessagesFromAPeerAreLoggedAndIgnored)
{
    join(*alice, "ODD1");
    const QString topic = "realtime:room:ODD1";
    const std::unique_ptr<PhoenixTestClient> peer = rogueIn(topic);
    ASSERT_TRUE(peer);
    PhoenixTestClient& rogue = *peer;

    testing::internal::CaptureStdout();
    const auto tap = [&](const QJsonValue& payload) {
        rogue.send(topic, "broadcast", {{"type", "broadcast"}, {"event", "wumpets_event"}, {"payload", payload}});
    };
    // A payload that is not an object gives the "Failed to get payload object" line. A numeric
    // playerId and the unknown event tap_middle each fail to parse. Alice's own id is ignored as
    // her own event.
    tap("not an object");
    tap(QJsonObject{{"playerId", 7}, {"playerName", "R"}, {"skin", "cat"}, {"event", "tap_left"}});
    tap(QJsonObject{{"playerId", "r"}, {"playerName", "R"}, {"skin", "cat"}, {"event", "tap_middle"}});
    tap(QJsonObject{{"playerId", alice->manager.localPlayerId()}, {"playerName", "R"}, {"skin", "cat"}, {"event", "tap_left"}});
    // A presence with no id must add no player.
    rogue.track(topic, {{"name", "no id"}});
    // A member with a path-like skin name and non-web frame URLs is kept as a player, but its skin
    // must never be fetched or written to disk.
    rogue.track(topic,
        {{"id", "r"}, {"name", "Rogue"}, {"skin", "../../escape"},
            {"skinURLs", QJsonObject{{"idle", "file:///etc/passwd"}, {"tapLeft", "x"}, {"tapRight", "x"}, {"tapBoth", "x"}}}});
    ASSERT_TRUE(waitUntil([&] { return alice->player("r") != nullptr; })); // a member, so its taps play
    tap(QJsonObject{{"playerId", "r"}, {"playerName", "R"}, {"skin", "cat"}, {"event", "idle"}});
    ASSERT_TRUE(waitUntil([&] { return !alice->events.isEmpty(); }));
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_NE(log.find("[RECEIVE] Failed to get payload object from message"), std::string::npos) << log;
    size_t failures = 0;
    for (size_t at = log.find("[RECEIVE] Failed to parse broadcast payload"); at != std::string::npos;
         at = log.find("[RECEIVE] Failed to parse broadcast payload", at + 1))
        ++failures;
    EXPECT_EQ(failures, 1u); // the second, within the same second, is merged into the next such line
    EXPECT_NE(log.find("[RECEIVE] Ignoring own event"), std::string::npos);
    // Of all these taps, only the idle tap from the member "r" plays.
    EXPECT_EQ(alice->events.size(), 1); // only the well-formed idle
    EXPECT_EQ(alice->events[0], qMakePair(QStringLiteral("r"), WumpetsEvent::idle));
    ASSERT_TRUE(alice->player("r"));
    EXPECT_EQ(alice->player("r")->skin, "../../escape");
    EXPECT_TRUE(alice->manager.isConnected());
    // The unsafe skin name was refused before anything reached the disk.
    EXPECT_FALSE(alice->skins.getSkin("../../escape"));
    // Checks that no "escape" entry was made under the cache root, next to where the path would
    // lead.
    EXPECT_FALSE(QFileInfo::exists(alice->world.cacheRoot.filePath("escape")));
}

namespace {

// The official JavaScript client in a room, speaking JSON lines (tests/interop/room-peer.mjs).
class JavaScriptPeer {
public:
    // Runs room-peer.mjs under node with the backend's URL, its anon key and the room code. stdout
    // carries the script's JSON reports and stdin takes commands, one JSON line each.
    JavaScriptPeer(const BackendProcess& backend, const QString& code)
    {
        m_process.setWorkingDirectory(QStringLiteral(INTEROP_DIR));
        m_process.start(QStringLiteral(NODE_EXECUTABLE), {"room-peer.mjs", backend.url(), QString::fromUtf8(backend.anonKey()), code});
    }
    ~JavaScriptPeer()
    {
        // Asks the script to quit, and kills it if it has not exited within 5 s.
        m_process.write("quit\n");
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    // Writes each command as one line of compact JSON.
    void send(const QJsonObject& command) { m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n'); }
    // The first reported line not yet taken that matches.
    std::optional<QJsonObject> take(const std::function<bool(const QJsonObject&)>& match, int timeoutMs = 10000)
    {
        std::optional<QJsonObject> found;
        waitUntil(
            [&] {
                while (m_process.canReadLine())
                    m_lines.append(QJsonDocument::fromJson(m_process.readLine()).object());
                for (qsizetype i = 0; i < m_lines.size(); ++i) {
                    if (match(m_lines[i])) {
                        // Only the match is removed; lines that did not match stay buffered for
                        // later calls, which may find an earlier report than any new one. Returns
                        // nothing if no line matches before the timeout.
                        found = m_lines.takeAt(i);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    // stderr is a separate channel here, so the script's errors stay out of the JSON lines that
    // take() parses.
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    QList<QJsonObject> m_lines;
};

}

TEST_F(RoomTest, ARoomIsSharedWithTheOfficialJavaScriptClient)
{
    join(*alice, "JS42");
    // The peer gets the code in lower case and still lands in Alice's room.
    JavaScriptPeer peer(backend, "js42");
    ASSERT_TRUE(peer.take([](const QJsonObject& line) { return line.value("type") == "subscribed"; })) << peer.errors().toStdString();

    // Each side sees the other's presence, ours in exactly the published form.
    ASSERT_TRUE(waitUntil([&] { return alice->player("js-peer"); }, 10000));
    EXPECT_EQ(alice->player("js-peer")->name, "JS Peer");
    const auto seen = peer.take([&](const QJsonObject& line) {
        const QJsonArray states = line.value("states").toArray();
        return std::any_of(
            states.begin(), states.end(), [&](const QJsonValue& s) { return s.toObject().value("id") == alice->manager.localPlayerId(); });
    });
    ASSERT_TRUE(seen);
    for (const QJsonValue& state : seen->value("states").toArray()) {
        QJsonObject presence = state.toObject();
        // presence_ref is removed before the comparison because it is not part of what Alice
        // publishes.
        presence.remove("presence_ref");
        if (presence.value("id") == alice->manager.localPlayerId()) {
            // Alice's presence must hold exactly id, name and skin; no skinURLs key appears when
            // she has none.
            EXPECT_EQ(presence, (QJsonObject{{"id", alice->manager.localPlayerId()}, {"name", "Alice"}, {"skin", "cat"}}));
        }
    }

    // Taps cross in both directions (the JavaScript client sends binary frames).
    alice->manager.broadcastEvent(WumpetsEvent::tapRight);
    const auto tap = peer.take([](const QJsonObject& line) { return line.value("type") == "broadcast"; });
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->value("message").toObject().value("payload").toObject(),
        (QJsonObject{{"playerId", alice->manager.localPlayerId()}, {"playerName", "Alice"}, {"skin", "cat"}, {"event", "tap_right"}}));

    // The send command has the script broadcast this payload as a tap.
    peer.send({{"send", QJsonObject{{"playerId", "js-peer"}, {"playerName", "JS Peer"}, {"skin", "cat"}, {"event", "tap_both"}}}});
    ASSERT_TRUE(waitUntil([&] { return !alice->events.isEmpty(); }, 10000));
    EXPECT_EQ(alice->events[0], qMakePair(QStringLiteral("js-peer"), WumpetsEvent::tapBoth));

    // A re-track on the JavaScript side keeps the member, with the new skin.
    peer.send({{"track", QJsonObject{{"id", "js-peer"}, {"name", "JS Peer"}, {"skin", "tiger"}}}});
    ASSERT_TRUE(waitUntil([&] { return alice->player("js-peer") && alice->player("js-peer")->skin == "tiger"; }, 10000));
}
