/*
 * Exercises RewardManager through GameFixture: each test seeds the fixture's store with raw bytes,
 * text or JSON, calls launch() to build a fresh manager over that store, then checks both the
 * manager's state and the records it wrote back. The store outlives each launch within a test, so
 * a second launch() shows what survives a restart. The migration tests seed the legacy wallet and
 * inventory keys. The parameterised suite puts an unreadable record under each stored key and
 * expects it to be copied aside under that key plus ".unreadable-", reported on exactly one stdout
 * line, and then replaced by a fresh value.
 */
#include "GameFixture.h"

#include <QJsonArray>

namespace {

// Legacy wallet record. The migration test expects its points and lifetime points to carry over,
// while its login streak and claim date do not reach the new state.
const char* legacyWallet = R"({"pawPoints":120,"lifetimePawPoints":500,"loginStreak":7,"lastDailyClaimDate":100})";

// Builds a legacy inventory record as UTF-8 bytes. With skins, it owns two skin items plus a hat
// and equips the first skin. Without skins, it owns and equips only the hat, which the tests
// expect to leave no owned skins and the free box unclaimed.
QByteArray legacyInventory(bool withSkins)
{
    const QString skinA
        = R"({"id":"cloud_skin_A","name":"a","displayName":"A","description":"","category":"skin","rarity":"rare","isAnimated":false})";
    const QString skinB
        = R"({"id":"B","name":"b","displayName":"B","description":"","category":"skin","rarity":"common","isAnimated":false})";
    const QString hat
        = R"({"id":"hat1","name":"h","displayName":"H","description":"","category":"accessory","rarity":"common","accessorySlot":"hat","isAnimated":false})";
    if (!withSkins)
        return QStringLiteral(R"({"ownedItems":[%1],"equippedItems":{"accessory":%1}})").arg(hat).toUtf8();
    return QStringLiteral(R"({"ownedItems":[%1,%2,%3],"equippedItems":{"skin":%1}})").arg(skinA, skinB, hat).toUtf8();
}

}

// Adds nothing to GameFixture; the tests use its store, launch(), tracker and rewards members
// directly.
class RewardManagerTest : public GameFixture { };

TEST_F(RewardManagerTest, EmptyStoreStartsFromZeroWithDefaultsAndTodaysChallenges)
{
    launch();
    // On an empty store the state equals a default PlayerState, and that default is written to the
    // store at launch.
    EXPECT_EQ(rewards->playerState(), PlayerState{});
    EXPECT_FALSE(rewards->playerState().hasClaimedFreeLootBox);
    EXPECT_EQ(storedObject(RewardManager::playerStateKey), toJson(PlayerState{}).toObject());

    QStringList ids;
    for (const Achievement& a : rewards->achievements())
        ids.append(a.id);
    EXPECT_EQ(ids, (QStringList{"first_steps", "getting_started", "dedicated_typer", "click_master", "combo_king", "collector"}));
    // The six default achievements are available, but no achievements record is stored until one
    // is unlocked.
    EXPECT_FALSE(store.preferences().contains(RewardManager::achievementsKey));

    // Three daily challenges are generated and stored at the first launch.
    EXPECT_EQ(rewards->dailyChallenges().size(), 3);
    EXPECT_EQ(storedArray(RewardManager::dailyChallengesKey).size(), 3);
    EXPECT_TRUE(rewards->inventory().ownedItems.isEmpty());
}

TEST_F(RewardManagerTest, MigratesTheOlderRecordsOnce)
{
    store.putJson(RewardManager::legacyWalletKey, legacyWallet);
    store.preferences().setData(RewardManager::legacyInventoryKey, legacyInventory(true));
    launch();

    const PlayerState state = rewards->playerState(); // a copy: the next launch replaces the manager
    EXPECT_EQ(state.pawPoints, 120);
    EXPECT_EQ(state.lifetimePawPoints, 500);
    // The legacy login streak of 7 and its claim date are not carried over: the streak starts at 0
    // and there is no last active date.
    EXPECT_EQ(state.currentStreak, 0);
    EXPECT_FALSE(state.lastActiveDate);
    EXPECT_EQ(state.ownedSkinIds, (QStringList{"A", "B"}));
    EXPECT_EQ(state.equippedSkinId, QStringLiteral("A"));
    // Owning any skin in the legacy inventory counts as having claimed the free loot box; the test
    // without skins checks the opposite case.
    EXPECT_TRUE(state.hasClaimedFreeLootBox);
    EXPECT_TRUE(state.unlockedBonkTiers.isEmpty());
    EXPECT_EQ(rewards->wallet(), (PlayerWallet{120, 500, 0, std::nullopt}));
    // Both legacy keys are deleted once their content is in the new record.
    EXPECT_FALSE(store.preferences().contains(RewardManager::legacyWalletKey));
    EXPECT_FALSE(store.preferences().contains(RewardManager::legacyInventoryKey));
    // The stored record reads back to exactly the in-memory state.
    EXPECT_EQ(PlayerState::fromJson(storedObject(RewardManager::playerStateKey)), state);

    // The next launch reads the new record and leaves any older keys alone.
    store.putJson(RewardManager::legacyWalletKey, legacyWallet);
    launch();
    EXPECT_EQ(rewards->playerState(), state);
    // Migration runs only when no new record exists, so the re-seeded legacy wallet is neither
    // read nor removed.
    EXPECT_TRUE(store.preferences().contains(RewardManager::legacyWalletKey));
}

TEST_F(RewardManagerTest, MigratedInventoryWithoutSkinsHasNotClaimedTheFreeBox)
{
    store.preferences().setData(RewardManager::legacyInventoryKey, legacyInventory(false));
    launch();
    EXPECT_TRUE(rewards->playerState().ownedSkinIds.isEmpty());
    EXPECT_FALSE(rewards->playerState().equippedSkinId);
    EXPECT_FALSE(rewards->playerState().hasClaimedFreeLootBox);
    EXPECT_EQ(rewards->playerState().pawPoints, 0);
}

// 2999 is one short of the price 3000. The failed spend changes neither the points nor the stored
// bytes. After one more point the spend succeeds, and lifetime points stay at 3000 because
// spending never lowers them.
TEST_F(RewardManagerTest, SpendingNeedsEnoughPointsAndKeepsLifetime)
{
    launch();
    rewards->addPoints(2999);
    const QByteArray before = store.preferences().data(RewardManager::playerStateKey).value();
    EXPECT_FALSE(rewards->spendPoints(3000));
    EXPECT_EQ(rewards->playerState().pawPoints, 2999);
    EXPECT_EQ(store.preferences().data(RewardManager::playerStateKey), before);

    rewards->addPoints(1);
    EXPECT_TRUE(rewards->spendPoints(3000));
    EXPECT_EQ(rewards->playerState().pawPoints, 0);
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, 3000);
    EXPECT_EQ(rewards->wallet().pawPoints, 0);
    EXPECT_EQ(rewards->wallet().lifetimePawPoints, 3000);
    // A relaunch reads the same counters back, so the spend was persisted.
    launch();
    EXPECT_EQ(rewards->playerState().pawPoints, 0);
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, 3000);
}

TEST_F(RewardManagerTest, AddingPointsRaisesBothCountersAndTheWallet)
{
    launch();
    int walletChanges = 0;
    // Counts walletChanged emissions; a single addPoints must emit exactly once.
    QObject::connect(rewards.get(), &RewardManager::walletChanged, [&] { ++walletChanges; });
    rewards->addPoints(5);
    EXPECT_EQ(rewards->playerState().pawPoints, 5);
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, 5);
    EXPECT_EQ(rewards->wallet().pawPoints, 5);
    EXPECT_EQ(rewards->wallet().lifetimePawPoints, 5);
    EXPECT_EQ(walletChanges, 1);
    // The new points are already in the stored record, not only in memory.
    EXPECT_EQ(storedObject(RewardManager::playerStateKey).value("pawPoints").toInteger(), 5);
}

TEST_F(RewardManagerTest, OwnedSkinsHaveNoDuplicatesAndTheFreeBoxFlagPersists)
{
    launch();
    rewards->addOwnedSkin("s1");
    rewards->addOwnedSkin("s2");
    // Adding "s1" again leaves the list unchanged and keeps the first-added order.
    rewards->addOwnedSkin("s1");
    rewards->markFreeLootBoxClaimed();
    launch();
    EXPECT_EQ(rewards->playerState().ownedSkinIds, (QStringList{"s1", "s2"}));
    EXPECT_TRUE(rewards->playerState().hasClaimedFreeLootBox);
}

// One damaged-record case: the key to corrupt, and whether the bytes go in as a text value or as
// raw data.
struct UnreadableCase {
    const char* key;
    bool storedAsText; // the right bytes under the wrong kind
};

// Runs GameFixture once per UnreadableCase listed in the instantiation below.
class UnreadableRecordTest : public GameFixture, public testing::WithParamInterface<UnreadableCase> { };

TEST_P(UnreadableRecordTest, IsKeptAsideWithOneLineBeforeAFreshValueReplacesIt)
{
    const QString key = QString::fromUtf8(GetParam().key);
    // The text case stores well-formed JSON as a string rather than as data. The data case stores
    // truncated JSON. The manager must treat both as unreadable.
    const QByteArray damaged = GetParam().storedAsText ? QByteArray(R"({"pawPoints": 60})") : QByteArray("{\"pawPoints\": 12, \"truncated");
    if (GetParam().storedAsText)
        store.preferences().setString(key, QString::fromUtf8(damaged));
    else
        store.preferences().setData(key, damaged);

    // Stdout is captured from launch onward so the number of logged lines can be counted.
    testing::internal::CaptureStdout();
    launch();
    // These calls touch the tracker, points, skins and achievements so that whichever key was
    // seeded gets written with a fresh value.
    tracker->recordKeystroke();
    rewards->addOwnedSkin("s1");
    rewards->addPoints(100);
    rewards->addOwnedSkin("s2"); // unlocks an achievement, so the achievement list is written too
    const std::string output = testing::internal::GetCapturedStdout();

    // Exactly one copy must exist under the key plus ".unreadable-", byte for byte the damaged
    // input, while the live key now holds something else.
    const QMap<QString, QByteArray> copies = store.valuesUnder(key + ".unreadable-");
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first(), damaged);
    EXPECT_NE(store.preferences().data(key), damaged);
    // The copy's full key must appear in double quotes in the output, and the whole output must be
    // a single line.
    EXPECT_NE(output.find("\"" + copies.firstKey().toStdString() + "\""), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    // Only the player-state record reports its set-aside copy through playerStateKeptAside(); for
    // every other key it stays empty.
    EXPECT_EQ(rewards->playerStateKeptAside(), key == RewardManager::playerStateKey ? std::optional(copies.firstKey()) : std::nullopt);
}

// Covers each stored key at least once; the player state is tried both as damaged data and as
// text.
INSTANTIATE_TEST_SUITE_P(Keys, UnreadableRecordTest,
    testing::Values(UnreadableCase{"playerStateV2", false}, UnreadableCase{"playerStateV2", true},
        UnreadableCase{"activityTrackerData", false}, UnreadableCase{"achievementsV1", false}, UnreadableCase{"dailyChallengesV1", true},
        UnreadableCase{"playerWalletV1", false}),
    [](const testing::TestParamInfo<UnreadableCase>& info) {
        // Test names join the key and the kind, for example playerStateV2_asText.
        return std::string(info.param.key) + (info.param.storedAsText ? "_asText" : "_damaged");
    });

TEST_F(RewardManagerTest, EveryUnreadableCopyIsKept)
{
    // Two launches, each over a different damaged state. The second copy must not overwrite the
    // first. The expected order relies on the first copy's key sorting before the second's in the
    // map that valuesUnder returns.
    for (const char* damaged : {"{\"first", "{\"second"}) {
        store.putJson(RewardManager::playerStateKey, damaged);
        testing::internal::CaptureStdout();
        launch();
        // The captured output is discarded; only the kept copies are checked here.
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(store.valuesUnder(RewardManager::playerStateKey + ".unreadable-").values(), (QList<QByteArray>{"{\"first", "{\"second"}));
}

// With an unreadable state and a legacy wallet both present, the unreadable state is set aside and
// the state is migrated from the wallet, giving its 120 points.
TEST_F(RewardManagerTest, UnreadableStateFallsBackToTheMigratedState)
{
    store.putJson(RewardManager::playerStateKey, R"({"pawPoints":40})");
    store.putJson(RewardManager::legacyWalletKey, legacyWallet);
    testing::internal::CaptureStdout();
    launch();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rewards->playerState().pawPoints, 120);
    EXPECT_EQ(store.valuesUnder(RewardManager::playerStateKey + ".unreadable-").values(), QList<QByteArray>{R"({"pawPoints":40})"});
}
