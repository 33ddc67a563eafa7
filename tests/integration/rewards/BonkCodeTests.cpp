/*
 * Integration tests for redeeming a bonk code through RewardManager. A ScriptedServer answers the
 * redeem endpoint with canned status and body pairs, and the last two tests start a real
 * BackendProcess that issues codes. Each test sets backendURL before calling launch(), so the game
 * built by GameFixture talks to the chosen server, and run() drives the returned task to an
 * Outcome. The tests check the normalised request body, the tier and skin added to player state,
 * how many times the state-changed signal fires, and that refused redemptions leave the player
 * state exactly as it was.
 */
#include "BackendProcess.h"
#include "GameFixture.h"
#include "Rewards/BonkCodeError.h"
#include "ScriptedServer.h"
#include "TaskRunner.h"

#include <QJsonDocument>

namespace {

class BonkCodeTest : public GameFixture {
protected:
    // backendURL has to be set before launch(), because launch builds the game against it. A test
    // that needs another address assigns it and calls launch() again.
    void SetUp() override
    {
        backendURL = server.url();
        launch();
    }
    // Replaces the scripted reply for the redeem endpoint, so a test can change the answer between
    // two redemptions. The content type defaults to JSON.
    void answer(int status, const QByteArray& body, const QByteArray& type = "application/json")
    {
        server.on("/functions/v1/redeem-bonk-code", {status, body, type});
    }
    // The default code is already in upper-case canonical form, so repeated default calls send the
    // same code.
    Outcome<qint64> redeem(const QString& code = QStringLiteral("FLUMB-AAAA-BBBB")) { return run(rewards->redeemBonkCode(code)); }

    ScriptedServer server;
};

}

TEST_F(BonkCodeTest, SendsTheNormalisedCodeAndUnlocksTheTierOnce)
{
    answer(200, R"({"success":true,"tier":2})");
    int saves = 0;
    // Counts playerStateChanged emissions. The test expects one emission for a new unlock and none
    // for a repeat.
    QObject::connect(rewards.get(), &RewardManager::playerStateChanged, [&] { ++saves; });
    // Leading spaces, the trailing newline and lower case must all be normalised, so "
    // flumb-ab12-cd34\n" goes out as {"code":"FLUMB-AB12-CD34"}.
    auto outcome = redeem("  flumb-ab12-cd34\n");
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_EQ(*outcome.value, 2);
    EXPECT_EQ(
        QJsonDocument::fromJson(server.lastBody("/functions/v1/redeem-bonk-code")).object(), (QJsonObject{{"code", "FLUMB-AB12-CD34"}}));
    EXPECT_EQ(rewards->playerState().unlockedBonkTiers, QList<qint64>{2});
    EXPECT_EQ(rewards->playerState().ownedSkinIds, QStringList{"Bonk_tier_2"});
    EXPECT_EQ(saves, 1);
    // Reads the persisted copy under playerStateKey, so the unlock must reach storage and not only
    // memory.
    EXPECT_EQ(storedObject(RewardManager::playerStateKey).value("unlockedBonkTiers").toArray().size(), 1);

    // The server reports tier 2 again. Unlocking it a second time adds no tier, no skin and no
    // signal.
    outcome = redeem();
    EXPECT_EQ(*outcome.value, 2);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(rewards->playerState().ownedSkinIds, QStringList{"Bonk_tier_2"});
}

TEST_F(BonkCodeTest, TiersWithoutASkinOrWithTheSkinOwnedOnlyRecordTheTier)
{
    // Tier 1's skin is already owned and tier 4 grants no skin, so both redemptions only append
    // their tier, in order, giving {1, 4}.
    rewards->addOwnedSkin("Bonk_tier_1");
    answer(200, R"({"success":true,"tier":1})");
    EXPECT_EQ(*redeem().value, 1);
    answer(200, R"({"success":true,"tier":4})");
    EXPECT_EQ(*redeem().value, 4);
    EXPECT_EQ(rewards->playerState().unlockedBonkTiers, (QList<qint64>{1, 4}));
    EXPECT_EQ(rewards->playerState().ownedSkinIds, QStringList{"Bonk_tier_1"});
}

// One row of the refusal table. name becomes the test-name suffix, status and body form the
// scripted reply, and error is the exact expected text, or empty when the text comes from the JSON
// decoder.
struct Refusal {
    const char* name;
    int status;
    const char* body;
    const char* error;
};

class BonkRefusal : public BonkCodeTest, public testing::WithParamInterface<Refusal> { };

TEST_P(BonkRefusal, FailsWithTheRightTextAndChangesNothing)
{
    const PlayerState before = rewards->playerState();
    // Bodies that begin with '<' are served as text/html, and the rest as JSON.
    answer(GetParam().status, GetParam().body, QByteArray(GetParam().body).startsWith('<') ? "text/html" : "application/json");
    const auto outcome = redeem();
    EXPECT_FALSE(outcome.ok());
    // An empty expected string means any non-empty message passes.
    if (*GetParam().error) {
        EXPECT_EQ(outcome.error, GetParam().error);
    } else {
        EXPECT_FALSE(outcome.error.isEmpty()); // the decoder's own words
    }
    // The whole player state is compared with the copy taken before the call, so a refusal must
    // change nothing at all.
    EXPECT_EQ(rewards->playerState(), before);
}

// The server's error text decides the message, not the status. A 500 saying "not found" still
// reads as an invalid code, while "Not Found" with a capital falls to the generic network text, as
// do unknown errors and answers missing tier or error. Malformed bodies produce the decoder's
// text.
INSTANTIATE_TEST_SUITE_P(Cases, BonkRefusal,
    testing::Values(
        Refusal{"notFound", 404, R"({"success":false,"error":"Code not found"})", "Invalid code. Check your code and try again."},
        Refusal{"notFoundDespite500", 500, R"({"success":false,"error":"not found"})", "Invalid code. Check your code and try again."},
        Refusal{"alreadyRedeemed", 409, R"({"success":false,"error":"Code already redeemed"})", "This code has already been redeemed."},
        Refusal{"otherError", 400, R"({"success":false,"error":"Rate limited"})", "Network error. Please check your connection."},
        Refusal{"successWithoutTier", 200, R"({"success":true})", "Network error. Please check your connection."},
        Refusal{"failureWithoutError", 200, R"({"success":false})", "Network error. Please check your connection."},
        Refusal{"caseMatters", 200, R"({"success":false,"error":"Not Found"})", "Network error. Please check your connection."},
        Refusal{"emptyBody", 200, "", ""}, Refusal{"htmlPage", 502, "<html><body>Bad Gateway</body></html>", ""},
        Refusal{"successNotBoolean", 200, R"({"success":"yes","tier":1})", ""},
        Refusal{"tierNotInteger", 200, R"({"success":true,"tier":"2"})", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BonkCodeTest, AnUnreachableBackendIsTheTransportsOwnError)
{
    // Nothing answers at this local address, so the transport's own "refused" message is passed
    // through unchanged.
    backendURL = "http://127.0.0.1:9";
    launch();
    const auto outcome = redeem();
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.error.contains("refused", Qt::CaseInsensitive)) << outcome.error.toStdString();
    // An address that is not a URL fails before any transport, with the generic network text.
    backendURL = "no url";
    launch();
    EXPECT_EQ(redeem().error, "Network error. Please check your connection.");
}

// Has no scripted server. Each test starts a BackendProcess and points backendURL at it before
// launch().
class BonkCodeBackendTest : public GameFixture { };

TEST_F(BonkCodeBackendTest, ARealCodeUnlocksItsSkinOnceOnly)
{
    BackendProcess backend;
    // The admin command prints a new tier-3 code. trimmed() drops the line break around it.
    const QString code = QString::fromUtf8(backend.admin({"codes", "add", "--tier", "3"}).trimmed());
    backendURL = backend.url();
    launch();
    // Lower-cased to check that normalisation matches what the real server stored.
    const auto first = run(rewards->redeemBonkCode(code.toLower()));
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(*first.value, 3);
    EXPECT_TRUE(rewards->playerState().ownedSkinIds.contains("Bonk_tier_3"));
    EXPECT_EQ(run(rewards->redeemBonkCode(code)).error, "This code has already been redeemed.");
    EXPECT_EQ(run(rewards->redeemBonkCode("FLUMB-0000-0000")).error, "Invalid code. Check your code and try again.");
}

TEST_F(BonkCodeBackendTest, AfterTooManyFailuresEvenAValidCodeGetsTheServersReason)
{
    // The backend allows two failed attempts. After the two invalid codes below, even a valid code
    // is refused with the server's reason, and tier 1 stays locked.
    BackendProcess backend({"--redeem-failure-limit", "2"});
    const QString code = QString::fromUtf8(backend.admin({"codes", "add", "--tier", "1"}).trimmed());
    backendURL = backend.url();
    launch();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(run(rewards->redeemBonkCode("FLUMB-0000-0000")).error, "Invalid code. Check your code and try again.");
    const auto refused = run(rewards->redeemBonkCode(code));
    EXPECT_EQ(refused.error, "Too many failed attempts. Please wait a few minutes and try again.");
    EXPECT_FALSE(rewards->playerState().unlockedBonkTiers.contains(1));
}
