/*
 * Checks RewardManager's achievements and daily challenges through GameFixture, which supplies
 * launch, rewards, store, clock, tracker and storedArray. Points alone unlock nothing; each newly
 * owned skin runs a check, and the points paid by an unlock can meet further goals in the same
 * pass. The tests verify the saved results, including the unlock date of each achievement. Daily
 * challenges are made at launch with an expiry at local midnight. They are fed per-call keystroke
 * and click amounts and saved only when progress changes.
 */
#include "GameFixture.h"

#include <QJsonArray>
#include <QSet>

namespace {

// The ids come back in achievements() order, so equality checks below also check order.
QStringList unlockedIds(const RewardManager& rewards)
{
    QStringList ids;
    for (const Achievement& a : rewards.achievements())
        if (a.isUnlocked)
            ids.append(a.id);
    return ids;
}

}

class AchievementsTest : public GameFixture {
protected:
    void SetUp() override { launch(); }
};

TEST_F(AchievementsTest, OneSkinCanUnlockACascade)
{
    // 960 is chosen so that first_steps' 50 points lift lifetime points to 1010, past the 1000
    // getting_started needs.
    rewards->addPoints(960);
    int stateWrites = 0;
    int achievementWrites = 0;
    QObject::connect(rewards.get(), &RewardManager::playerStateChanged, [&] { ++stateWrites; });
    QObject::connect(rewards.get(), &RewardManager::achievementsChanged, [&] { ++achievementWrites; });

    rewards->addOwnedSkin("first");

    // 960 + 50 reaches 1000 for "getting_started"; click and combo goals are measured by
    // lifetime points as well, so they are met in the same pass.
    EXPECT_EQ(unlockedIds(*rewards), (QStringList{"first_steps", "getting_started", "click_master", "combo_king"}));
    // 960 + 50 + 100 + 200 + 300 = 1610; nothing has been spent, so the spendable balance equals
    // the lifetime total.
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, 960 + 50 + 100 + 200 + 300);
    EXPECT_EQ(rewards->playerState().pawPoints, 960 + 50 + 100 + 200 + 300);
    // Five writes are one for the skin plus one for each of the four unlocks' payouts.
    EXPECT_EQ(stateWrites, 5); // the skin, then one per reward
    // However many achievements unlock in a pass, the list is signalled once.
    EXPECT_EQ(achievementWrites, 1);

    const QJsonArray stored = storedArray(RewardManager::achievementsKey);
    ASSERT_EQ(stored.size(), 6);
    EXPECT_TRUE(stored[1].toObject().value("isUnlocked").toBool());
    // The clock has not moved since the unlock, so the stored date equals now.
    EXPECT_EQ(stored[1].toObject().value("unlockedDate").toDouble(), clock.now().secondsSinceReference);
    // The entry at index 2 is written with no unlockedDate key at all.
    EXPECT_FALSE(stored[2].toObject().contains("unlockedDate"));
}

TEST_F(AchievementsTest, TypingAloneUnlocksNothingUntilTheNextSkin)
{
    rewards->addPoints(5000);
    EXPECT_TRUE(unlockedIds(*rewards).isEmpty());
    // With no check run yet, nothing has been saved under the achievements key.
    EXPECT_FALSE(store.preferences().contains(RewardManager::achievementsKey));

    rewards->addOwnedSkin("s");
    EXPECT_EQ(unlockedIds(*rewards), (QStringList{"first_steps", "getting_started", "click_master", "combo_king"}));
    EXPECT_EQ(rewards->playerState().pawPoints, 5000 + 50 + 100 + 200 + 300);
}

TEST_F(AchievementsTest, CollectorPaysAtTheTenthSkinAndLaterEntriesWaitForTheNext)
{
    rewards->addPoints(7900);
    for (int i = 1; i <= 9; ++i)
        rewards->addOwnedSkin(QStringLiteral("skin%1").arg(i));
    // 7900 + 650 from the four unlocks made by the first skin gives 8550, below what the later
    // goals need.
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, 8550);
    EXPECT_FALSE(unlockedIds(*rewards).contains("collector"));

    rewards->addOwnedSkin("skin10");
    EXPECT_TRUE(unlockedIds(*rewards).contains("collector"));
    EXPECT_FALSE(unlockedIds(*rewards).contains("dedicated_typer"));
    // Collector pays 2000: 8550 + 2000 = 10550. Yet dedicated_typer is not unlocked in that same
    // pass.
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, 10550);

    // A repeated id is not a new skin, so no check runs and the 10550 crossing still goes
    // unrewarded.
    rewards->addOwnedSkin("skin10"); // already owned: no check
    EXPECT_FALSE(unlockedIds(*rewards).contains("dedicated_typer"));

    rewards->addOwnedSkin("skin11");
    EXPECT_EQ(unlockedIds(*rewards).size(), 6);
    // skin11 runs a check that unlocks dedicated_typer for 500: 10550 + 500 = 11050, all six
    // unlocked.
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, 11050);
}

TEST_F(AchievementsTest, UnlockedAchievementsAreReadBackAndNotPaidTwice)
{
    rewards->addPoints(100);
    rewards->addOwnedSkin("a");
    const Date unlockedAt = clock.now();
    clock.advance(500);
    // Relaunching rebuilds RewardManager, which reads the unlocks and dates back from the store.
    launch();
    EXPECT_EQ(unlockedIds(*rewards), (QStringList{"first_steps", "combo_king"}));
    EXPECT_EQ(rewards->achievements()[0].unlockedDate, unlockedAt);
    rewards->addOwnedSkin("b");
    // 100 + 50 + 300 = 450 means skin "b" paid nothing again for first_steps or combo_king.
    EXPECT_EQ(rewards->playerState().lifetimePawPoints, 100 + 50 + 300);
}

// There is no SetUp launch here, so each test can set the clock before the first launch.
class DailyChallengesTest : public GameFixture { };

TEST_F(DailyChallengesTest, FirstLaunchMakesThreeChallengesEndingAtLocalMidnight)
{
    launch();
    const QList<DailyChallenge>& list = rewards->dailyChallenges();
    ASSERT_EQ(list.size(), 3);
    // The expiry is built through localTime, so it names local midnight in whatever time zone the
    // test runs.
    const Date midnight = Date::fromDateTime(localTime(QDate(2026, 12, 14), QTime(0, 0)));
    const std::tuple<const char*, const char*, ChallengeRequirement, qint64> expected[] = {
        {"Daily Typer", "Type 500 keystrokes today", {ChallengeRequirement::Kind::keystrokes, 500}, 25},
        {"Click Challenge", "Click 100 times today", {ChallengeRequirement::Kind::clicks, 100}, 15},
        {"Combo Streak", "Get 10 combos today", {ChallengeRequirement::Kind::combos, 10}, 50},
    };
    QSet<QString> ids;
    for (int i = 0; i < 3; ++i) {
        const auto& [title, description, requirement, reward] = expected[i];
        EXPECT_EQ(list[i].title, title);
        EXPECT_EQ(list[i].description, description);
        EXPECT_EQ(list[i].requirement, requirement);
        EXPECT_EQ(list[i].reward, reward);
        EXPECT_EQ(list[i].currentProgress, 0);
        EXPECT_FALSE(list[i].isClaimed);
        EXPECT_EQ(list[i].expiresAt, midnight);
        ids.insert(list[i].id);
    }
    // The three challenges get three distinct ids.
    EXPECT_EQ(ids.size(), 3);
}

TEST_F(DailyChallengesTest, AreKeptTheNextDayAndRenewedTheDayAfter)
{
    launch();
    // Seven keystrokes and no clicks go to the first challenge only.
    rewards->updateChallengeProgress(7, 0);
    const QString firstId = rewards->dailyChallenges()[0].id;

    clock.set(localTime(QDate(2026, 12, 14), QTime(23, 59)));
    launch();
    EXPECT_EQ(rewards->dailyChallenges()[0].id, firstId);
    EXPECT_EQ(rewards->dailyChallenges()[0].currentProgress, 7);

    // One second past midnight on 15 December, the set is replaced with fresh progress and a new
    // expiry at 16 December 00:00.
    clock.set(localTime(QDate(2026, 12, 15), QTime(0, 0, 1)));
    launch();
    EXPECT_NE(rewards->dailyChallenges()[0].id, firstId);
    EXPECT_EQ(rewards->dailyChallenges()[0].currentProgress, 0);
    EXPECT_EQ(rewards->dailyChallenges()[0].expiresAt, Date::fromDateTime(localTime(QDate(2026, 12, 16), QTime(0, 0))));
    // The renewed set is saved, so its ids are what a later launch reads.
    EXPECT_EQ(storedArray(RewardManager::dailyChallengesKey)[0].toObject().value("id").toString(), rewards->dailyChallenges()[0].id);
}

TEST_F(DailyChallengesTest, ProgressAddsTheAmountsToUnfinishedChallenges)
{
    launch();
    int saves = 0;
    QObject::connect(rewards.get(), &RewardManager::dailyChallengesChanged, [&] { ++saves; });

    // The first amount feeds the keystroke challenge and the second the click challenge; the combo
    // challenge takes neither.
    rewards->updateChallengeProgress(3, 2);
    EXPECT_EQ(rewards->dailyChallenges()[0].currentProgress, 3);
    EXPECT_EQ(rewards->dailyChallenges()[1].currentProgress, 2);
    EXPECT_EQ(rewards->dailyChallenges()[2].currentProgress, 0);
    // One call that changed progress gives one save and one signal.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(storedArray(RewardManager::dailyChallengesKey)[0].toObject().value("currentProgress").toInteger(), 3);

    // Progress may pass the target; a finished challenge is then left alone.
    rewards->updateChallengeProgress(600, 0);
    EXPECT_EQ(rewards->dailyChallenges()[0].currentProgress, 603);
    // 603 already meets the 500 target, so the extra keystroke is ignored while the click
    // challenge keeps its 2.
    rewards->updateChallengeProgress(1, 0);
    EXPECT_EQ(rewards->dailyChallenges()[0].currentProgress, 603);
    EXPECT_EQ(rewards->dailyChallenges()[1].currentProgress, 2);

    // Only the combo challenge is unfinished: nothing changes and nothing is written.
    rewards->updateChallengeProgress(0, 200);
    const int savesBefore = saves;
    // The saved bytes are taken so the next call can be shown to leave them untouched.
    const QByteArray stored = store.preferences().data(RewardManager::dailyChallengesKey).value();
    rewards->updateChallengeProgress(5, 5);
    EXPECT_EQ(saves, savesBefore);
    EXPECT_EQ(store.preferences().data(RewardManager::dailyChallengesKey), stored);
}

TEST_F(DailyChallengesTest, EachKeyPressCountsOnceNotTheSessionTotal)
{
    launch();
    for (int i = 0; i < 10; ++i) {
        // The tracker's session total grows each time, but progress sums the per-call amounts: 10,
        // not 1 + 2 + ... + 10 = 55.
        tracker->recordKeystroke();
        rewards->updateChallengeProgress(1, 0);
    }
    tracker->recordClick();
    rewards->updateChallengeProgress(0, 1);
    EXPECT_EQ(rewards->dailyChallenges()[0].currentProgress, 10);
    EXPECT_EQ(rewards->dailyChallenges()[1].currentProgress, 1);
}
