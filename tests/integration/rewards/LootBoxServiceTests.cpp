#include "FixedRandom.h"
#include "Rewards/LootBoxService.h"
#include "ScriptedServer.h"
#include "SkinWorld.h"
#include "TaskRunner.h"

#include <gtest/gtest.h>

namespace {

using Rows = QList<std::tuple<QString, QString, bool>>;

// A loot box service drawing from a catalogue the test writes, with rolls the test chooses.
class LootBoxTest : public testing::Test {
protected:
    void serve(const Rows& rows) { server.on("/rest/v1/skins", {200, catalogueJson(rows, server.url())}); }

    // The id drawn for a roll, or "" when nothing was drawn.
    QString draw(double roll, const QStringList& owned = {})
    {
        random.doubles = {roll};
        const auto outcome = run(service.openBox(owned));
        EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
        last = outcome.ok() ? *outcome.value : std::nullopt;
        return last ? last->skin.id : QString();
    }

    ScriptedServer server;
    SkinWorld world{server.url(), "key"};
    FixedRandom random;
    LootBoxService service{*world.cloud, random, world.clock};
    std::optional<LootBoxResult> last;
};

const Rows everyRarity
    = {{"c", "common", true}, {"u", "uncommon", true}, {"r", "rare", true}, {"l", "legendary", true}, {"m", "mythic", true}};

}

TEST_F(LootBoxTest, RollsFollowTheCumulativeOdds)
{
    serve(everyRarity);
    const std::pair<double, const char*> rolls[] = {{0.0, "c"}, {0.59, "c"}, {0.60, "u"}, {0.849, "u"}, {0.85, "r"}, {0.949, "r"},
        {0.95, "l"}, {0.989, "l"}, {0.99, "m"}, {0.995, "m"}, {0.99999, "m"}};
    for (const auto& [roll, id] : rolls)
        EXPECT_EQ(draw(roll), id) << roll;
    EXPECT_EQ(server.hits("/rest/v1/skins"), 1); // one catalogue for every draw within five minutes
}

TEST_F(LootBoxTest, TheCatalogueCopyIsFreshForFullFiveMinutes)
{
    serve(everyRarity);
    draw(0.1);
    // The service's own copy is stale only past 300 s; the catalogue client below it reuses its
    // answer for less than 300 s, so the request at 301 s reaches the server.
    world.clock.advance(300);
    draw(0.1);
    EXPECT_EQ(server.hits("/rest/v1/skins"), 1);
    world.clock.advance(1);
    draw(0.1);
    EXPECT_EQ(server.hits("/rest/v1/skins"), 2);
}

TEST_F(LootBoxTest, EmptyRaritiesFallBackDownwardsOnly)
{
    serve({{"r1", "rare", true}, {"r2", "rare", true}});
    for (double roll : {0.85, 0.95, 0.995})
        EXPECT_EQ(draw(roll), "r1") << roll;
    for (double roll : {0.0, 0.7})
        EXPECT_EQ(draw(roll), "") << roll;
    random.indexes = {1};
    EXPECT_EQ(draw(0.9), "r2");
}

TEST_F(LootBoxTest, DuplicatesAreRefundedByTheRarityOfTheSkinDrawn)
{
    serve(everyRarity);
    const std::tuple<double, const char*, qint64> cases[]
        = {{0.1, "c", 600}, {0.7, "u", 900}, {0.9, "r", 1200}, {0.96, "l", 1500}, {0.995, "m", 1800}};
    for (const auto& [roll, id, refund] : cases) {
        EXPECT_EQ(draw(roll, {"x", id}), id);
        EXPECT_TRUE(last->isDuplicate);
        EXPECT_EQ(last->refundAmount, refund);
        EXPECT_EQ(draw(roll, {"x"}), id);
        EXPECT_FALSE(last->isDuplicate);
        EXPECT_EQ(last->refundAmount, 0);
    }

    // After a fallback the refund follows the common skin actually drawn, not the mythic roll.
    serve({{"c", "common", true}});
    world.clock.advance(301);
    EXPECT_EQ(draw(0.995, {"c"}), "c");
    EXPECT_EQ(last->refundAmount, 600);
}

TEST_F(LootBoxTest, IneligibleSkinsAreNeverDrawnAndUnknownRaritiesCountAsCommon)
{
    serve({{"bonk", "mythic", false}, {"odd", "epic", true}});
    EXPECT_EQ(draw(0.995, {"odd"}), "odd");
    EXPECT_EQ(last->refundAmount, 600);
    EXPECT_FALSE(service.cloudSkinsByRarity().contains(ItemRarity::mythic));
}

TEST_F(LootBoxTest, AnUnreachableCatalogueYieldsNothingAndSaysWhyForEachRarityTried)
{
    server.on("/rest/v1/skins", {500, "{}"});
    testing::internal::CaptureStdout();
    EXPECT_EQ(draw(0.96), "");
    const std::string output = testing::internal::GetCapturedStdout();
    size_t lines = 0;
    for (size_t at = output.find("Failed to fetch cloud skins for loot box: Failed to fetch skins from cloud\n"); at != std::string::npos;
         at = output.find("Failed to fetch cloud skins for loot box:", at + 1))
        ++lines;
    EXPECT_EQ(lines, 4u) << output; // legendary, rare, uncommon, common

    // The last good map is used while fetching fails.
    serve(everyRarity);
    EXPECT_EQ(draw(0.1), "c");
    server.on("/rest/v1/skins", {500, "{}"});
    world.clock.advance(301);
    testing::internal::CaptureStdout();
    EXPECT_EQ(draw(0.7), "u");
    testing::internal::GetCapturedStdout();
}

TEST(LootBoxRefunds, AreAFractionOfTheBoxPrice)
{
    EXPECT_EQ(LootBoxService::refundAmount(ItemRarity::common), 600);
    EXPECT_EQ(LootBoxService::refundAmount(ItemRarity::mythic), 1800);
    double total = 0;
    for (const ItemRarity rarity : allCases<ItemRarity>())
        total += LootBoxService::dropRate(rarity);
    EXPECT_DOUBLE_EQ(total, 1.0);
}
