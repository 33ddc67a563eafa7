/*
 * Tests how reward and activity models are read from and written to JSON. Optional members are
 * left out when absent and read back as absent when null. Required members and exact types are
 * enforced with a DecodingError whose message starts with the type name. Enum values are parsed
 * only from their exact raw text, and requirement cases are stored under a single key.
 * decodingFailure turns a decode into its error text, so cases can be compared as strings.
 */
#include "JsonHelpers.h"
#include "Models/ActivityData.h"
#include "Models/RewardModels.h"
#include "Platform/DecodingError.h"
#include "QtPrinters.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonValue parse(const char* json)
{
    // Throws DecodingError on text that is not valid JSON, as the last test shows.
    return JsonReader::parse(QByteArray(json));
}

// The decoder's message, or an empty text when it decoded.
template<typename T> QString decodingFailure(const char* json)
{
    // The decoded value is thrown away; only whether the decode throws, and with what message,
    // matters.
    try {
        T::fromJson(parse(json));
        return {};
    } catch (const DecodingError& error) {
        return error.description();
    }
}

}

TEST(PlayerState, OptionalMembersAreLeftOutAndReadBackEqual)
{
    PlayerState state;
    state.pawPoints = 12;
    state.lifetimePawPoints = 40;
    state.ownedSkinIds = {"a1", "b2"};
    state.unlockedBonkTiers = {2};
    // Without a last active date or an equipped skin, those keys are absent rather than null.
    const QJsonObject json = toJson(state).toObject();
    EXPECT_FALSE(json.contains("lastActiveDate"));
    EXPECT_FALSE(json.contains("equippedSkinId"));
    EXPECT_EQ(PlayerState::fromJson(json), state);

    // Dates are stored as plain numbers, and 10.25 must come back exactly.
    state.lastActiveDate = Date{10.25};
    state.equippedSkinId = "a1";
    const QJsonObject full = toJson(state).toObject();
    EXPECT_EQ(full.value("lastActiveDate").toDouble(), 10.25);
    EXPECT_EQ(PlayerState::fromJson(full), state);
}

TEST(PlayerState, NullOptionalsReadAsAbsent)
{
    // Explicit nulls decode the same way as missing optional members.
    const PlayerState state = PlayerState::fromJson(parse(
        R"({"pawPoints":1,"lifetimePawPoints":2,"currentStreak":0,"lastActiveDate":null,"ownedSkinIds":[],
            "equippedSkinId":null,"hasClaimedFreeLootBox":true,"unlockedBonkTiers":[1,3]})"));
    EXPECT_FALSE(state.lastActiveDate);
    EXPECT_FALSE(state.equippedSkinId);
    EXPECT_EQ(state.unlockedBonkTiers, (QList<qint64>{1, 3}));
}

struct UnreadableCase {
    const char* name;
    const char* json;
};

class UnreadablePlayerState : public testing::TestWithParam<UnreadableCase> { };

TEST_P(UnreadablePlayerState, IsRejectedAsAWhole)
{
    EXPECT_FALSE(decodingFailure<PlayerState>(GetParam().json).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadablePlayerState,
    testing::Values(UnreadableCase{"noBonkTiers",
                        R"({"pawPoints":1,"lifetimePawPoints":1,"currentStreak":0,"ownedSkinIds":[],"hasClaimedFreeLootBox":false})"},
        UnreadableCase{
            "noFreeBoxFlag", R"({"pawPoints":1,"lifetimePawPoints":1,"currentStreak":0,"ownedSkinIds":[],"unlockedBonkTiers":[]})"},
        UnreadableCase{"fractionalPoints",
            R"({"pawPoints":1.5,"lifetimePawPoints":1,"currentStreak":0,"ownedSkinIds":[],"hasClaimedFreeLootBox":false,"unlockedBonkTiers":[]})"},
        UnreadableCase{"pointsAsText",
            R"({"pawPoints":"1","lifetimePawPoints":1,"currentStreak":0,"ownedSkinIds":[],"hasClaimedFreeLootBox":false,"unlockedBonkTiers":[]})"},
        UnreadableCase{"flagAsNumber",
            R"({"pawPoints":1,"lifetimePawPoints":1,"currentStreak":0,"ownedSkinIds":[],"hasClaimedFreeLootBox":1,"unlockedBonkTiers":[]})"},
        UnreadableCase{"skinIdNotText",
            R"({"pawPoints":1,"lifetimePawPoints":1,"currentStreak":0,"ownedSkinIds":[7],"hasClaimedFreeLootBox":false,"unlockedBonkTiers":[]})"},
        UnreadableCase{"dateAsText",
            R"({"pawPoints":1,"lifetimePawPoints":1,"currentStreak":0,"lastActiveDate":"today","ownedSkinIds":[],"hasClaimedFreeLootBox":false,"unlockedBonkTiers":[]})"},
        UnreadableCase{"notAnObject", R"([1,2,3])"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerState, MissingMemberIsNamedInTheError)
{
    // The message starts with the type name and quotes the missing key.
    EXPECT_EQ(decodingFailure<PlayerState>(
                  R"({"pawPoints":1,"lifetimePawPoints":1,"currentStreak":0,"ownedSkinIds":[],"hasClaimedFreeLootBox":false})"),
        "PlayerState: No value associated with key \"unlockedBonkTiers\".");
}

TEST(Requirements, StoreOneCaseWithItsTargetUnderUnderscoreZero)
{
    // A requirement is written as an object with one key, the case name, whose value holds the
    // target under _0.
    EXPECT_EQ(RecordStore::encode(AchievementRequirement{AchievementRequirement::Kind::keystrokes, 100}), R"({"keystrokes":{"_0":100}})");
    EXPECT_EQ(ChallengeRequirement::fromJson(parse(R"({"clicks":{"_0":1000}})")),
        (ChallengeRequirement{ChallengeRequirement::Kind::clicks, 1000}));
    EXPECT_EQ(AchievementRequirement::fromJson(parse(R"({"treatBoxesOpened":{"_0":3}})")),
        (AchievementRequirement{AchievementRequirement::Kind::treatBoxesOpened, 3}));

    // Two keys and no keys both give the same wrong-count message.
    const QString wrongCount = "ChallengeRequirement: Invalid number of keys found, expected one.";
    EXPECT_EQ(decodingFailure<ChallengeRequirement>(R"({"clicks":{"_0":1},"combos":{"_0":2}})"), wrongCount);
    EXPECT_EQ(decodingFailure<ChallengeRequirement>(R"({})"), wrongCount);
    // A case that exists only for achievements is not a challenge kind.
    EXPECT_FALSE(decodingFailure<ChallengeRequirement>(R"({"itemsOwned":{"_0":1}})").isEmpty());
    // The target must sit under _0 inside an object; a key named value, or a bare number, fails.
    EXPECT_FALSE(decodingFailure<AchievementRequirement>(R"({"clicks":{"value":1}})").isEmpty());
    EXPECT_FALSE(decodingFailure<AchievementRequirement>(R"({"clicks":5})").isEmpty());
}

TEST(PlayerInventory, DropsUnknownEquippedSlotsButRejectsUnknownCategories)
{
    const char* item
        = R"({"id":"cloud_skin_x","name":"x","displayName":"X","description":"","category":"skin","rarity":"rare","isAnimated":false})";
    // The same item fills both equipped slots; after decoding, skin is the only key left.
    const QString json = QStringLiteral(R"({"ownedItems":[%1],"equippedItems":{"skin":%1,"hat":%1}})").arg(QLatin1String(item));
    const PlayerInventory inventory = PlayerInventory::fromJson(JsonReader::parse(json.toUtf8()));
    EXPECT_EQ(inventory.equippedItems.keys(), QList<RewardCategory>{RewardCategory::skin});
    EXPECT_EQ(inventory.ownedItems.value(0).rarity, ItemRarity::rare);

    QString badCategory = json;
    // A hat category inside an item is rejected and fails the whole inventory.
    badCategory.replace(QStringLiteral("\"category\":\"skin\""), QStringLiteral("\"category\":\"hat\""));
    EXPECT_THROW(PlayerInventory::fromJson(JsonReader::parse(badCategory.toUtf8())), DecodingError);
}

TEST(RewardItem, RoundTripsWithOptionalSlotAndPath)
{
    RewardItem item{"id", "name", "Name", "desc", RewardCategory::accessory, ItemRarity::mythic, AccessorySlot::glasses, "a/b.png", true};
    const RewardItem back = RewardItem::fromJson(toJson(item));
    EXPECT_EQ(back.accessorySlot, AccessorySlot::glasses);
    EXPECT_EQ(back.assetPath, QStringLiteral("a/b.png"));
    EXPECT_EQ(back.category, RewardCategory::accessory);
    EXPECT_TRUE(back.isAnimated);
    // An accessory slot outside the known ones fails the whole item.
    EXPECT_FALSE(decodingFailure<RewardItem>(
        R"({"id":"i","name":"n","displayName":"d","description":"","category":"skin","rarity":"rare","accessorySlot":"shoes","isAnimated":false})")
                     .isEmpty());
}

TEST(ItemRarity, ParsesOnlyExactRawValuesAndOrdersByCase)
{
    EXPECT_EQ(fromRawValue<ItemRarity>("legendary"), ItemRarity::legendary);
    // Raw values must match exactly: a different letter case, surrounding spaces, an empty text or
    // an unknown name all fail.
    for (const char* text : {"Legendary", "LEGENDARY", "", "epic", " rare"})
        EXPECT_FALSE(fromRawValue<ItemRarity>(QString::fromUtf8(text))) << text;
    // Ordering follows the order of the cases, as allCases lists them.
    EXPECT_LT(ItemRarity::rare, ItemRarity::legendary);
    EXPECT_EQ(allCases<ItemRarity>(),
        (QList<ItemRarity>{ItemRarity::common, ItemRarity::uncommon, ItemRarity::rare, ItemRarity::legendary, ItemRarity::mythic}));
    EXPECT_EQ(rawValue(RewardCategory::visualEffect), "visualEffect");
    EXPECT_EQ(allCases<AccessorySlot>().size(), 5);
    EXPECT_EQ(allCases<RewardCategory>().last(), RewardCategory::deskTheme);
}

TEST(AchievementAndChallenge, RoundTripWithDates)
{
    Achievement achievement{
        "first_steps", "First Steps", "Type 100 keystrokes", {AchievementRequirement::Kind::keystrokes, 100}, 50, true, Date{10}};
    const QJsonObject json = toJson(achievement).toObject();
    EXPECT_EQ(json.value("unlockedDate").toDouble(), 10.0);
    EXPECT_EQ(Achievement::fromJson(json), achievement);

    achievement.isUnlocked = false;
    achievement.unlockedDate.reset();
    EXPECT_FALSE(toJson(achievement).toObject().contains("unlockedDate"));

    const DailyChallenge challenge{"ID", "Daily Typer", "Type 500 keystrokes today", {ChallengeRequirement::Kind::keystrokes, 500}, 612, 25,
        Date{787000000.125}, false};
    EXPECT_EQ(DailyChallenge::fromJson(toJson(challenge)), challenge);
}

TEST(ActivityData, LastActivityDateIsOptionalButDailyStatsIsRequired)
{
    const ActivityData noDate = ActivityData::fromJson(
        parse(R"({"totalKeystrokes":5,"totalClicks":2,"totalCombos":1,"totalPawPoints":7,"currentStreak":1,"dailyStats":[]})"));
    EXPECT_FALSE(noDate.lastActivityDate);
    EXPECT_EQ(noDate.totalCombos, 1);
    // dailyStats is required: a record without it fails even though lastActivityDate may be
    // absent.
    EXPECT_FALSE(decodingFailure<ActivityData>(
        R"({"totalKeystrokes":5,"totalClicks":2,"totalCombos":1,"totalPawPoints":7,"currentStreak":1,"lastActivityDate":"2026-12-12"})")
                     .isEmpty());

    ActivityData data = noDate;
    data.lastActivityDate = "2026-12-12";
    data.dailyStats = {{"2026-12-12", 5, 2, 1, 7}};
    EXPECT_EQ(ActivityData::fromJson(toJson(data)), data);
}

TEST(JsonReader, IntegersMustBeWholeAndInRange)
{
    // 5.0 counts as whole. The value just above 2^53 comes back exactly, so integers are not read
    // through a double, which would round it. 1e19 is beyond qint64 and throws.
    const QJsonObject json = parse(R"({"whole":5.0,"big":9007199254740993,"huge":1e19,"neg":-3})").toObject();
    const JsonReader reader(json);
    EXPECT_EQ(reader.integer("whole"), 5);
    EXPECT_EQ(reader.integer("big"), 9007199254740993LL);
    EXPECT_EQ(reader.integer("neg"), -3);
    EXPECT_THROW(reader.integer("huge"), DecodingError);
    // Truncated JSON fails to parse with DecodingError.
    EXPECT_THROW(JsonReader::parse("{\"a\":"), DecodingError);
}
