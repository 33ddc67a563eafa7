/*
 * Tests room codes, the presence record players share in a room, and player names. Random choices
 * come from SecureRandom for shape checks. Exact outputs use FixedRandom, whose indexes list fixes
 * each draw.
 */
#include "FixedRandom.h"
#include "Models/MultiplayerConfig.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Platform/DecodingError.h"
#include "Platform/SecureRandom.h"
#include "TempStore.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(RoomCode, IsFourUnambiguousCharactersAndNamesAnUpperCaseChannel)
{
    for (int i = 0; i < 500; ++i) {
        const QString code = RoomCode::generate(SecureRandom::shared());
        ASSERT_EQ(code.size(), 4);
        EXPECT_TRUE(QRegularExpression("^[A-HJ-NP-Z2-9]{4}$").match(code).hasMatch()) << code.toStdString();
    }
    FixedRandom random;
    // Index 0 gives A, 8 gives J, 24 gives 2 and 31 gives 9. This fixes a 32-character alphabet in
    // order: A to H, J to N, P to Z, then 2 to 9.
    random.indexes = {0, 31, 8, 24};
    EXPECT_EQ(RoomCode::generate(random), "A9J2");
    for (const char* typed : {"k7qx", "K7qX", "K7QX"})
        EXPECT_EQ(RoomCode::channelName(QString::fromUtf8(typed)), "room:K7QX");
}

TEST(PlayerPresence, OptionalMembersAreLeftOutAndRequiredOnesChecked)
{
    const PlayerPresence plain{"id1", "Mochi_0427", "cat", std::nullopt, std::nullopt};
    // Absent skin URLs and hat are left out of the JSON rather than written as null.
    EXPECT_EQ(plain.toJsonObject().keys(), (QStringList{"id", "name", "skin"}));
    EXPECT_EQ(PlayerPresence::fromJson(plain.toJsonObject()), plain);

    const PlayerPresence full{"id2", "Bean_0003", "tiger", SkinRemoteURLs{"a", "b", "c", "d"}, QStringLiteral("http://h/hat.png")};
    EXPECT_EQ(PlayerPresence::fromJson(full.toJsonObject()), full);
    EXPECT_EQ(full.toJsonObject().value("skinURLs").toObject().keys(), (QStringList{"idle", "tapBoth", "tapLeft", "tapRight"}));

    // A missing skin, or an id of the wrong type, throws DecodingError.
    EXPECT_THROW(PlayerPresence::fromJson(QJsonObject{{"id", "x"}, {"name", "n"}}), DecodingError);
    EXPECT_THROW(PlayerPresence::fromJson(QJsonObject{{"id", 5}, {"name", "n"}, {"skin", "cat"}}), DecodingError);
    EXPECT_EQ(fromRawValue<WumpetsEvent>("tap_both"), WumpetsEvent::tapBoth);
    EXPECT_FALSE(fromRawValue<WumpetsEvent>("tap_middle"));
    // Two RoomPlayer values with the same first field compare equal even though their second
    // fields differ.
    EXPECT_EQ((RoomPlayer{"same", "A"}), (RoomPlayer{"same", "B"}));
}

TEST(PlayerNameManager, GeneratesOnceKeepsWhatIsWrittenAndRegenerates)
{
    TempStore store;
    PlayerNameManager names(store.preferences(), SecureRandom::shared());
    const QRegularExpression form("^(Cat|Flumbo|Kitty|Meow|Paws|Whiskers|Fluffy|Tabby|Tiger|Luna|Mochi|Neko|Pixel|Bean|Flumb)_\\d{4}$");

    const QString first = names.playerName();
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(names.playerName(), first);
    EXPECT_EQ(store.preferences().string("playerName"), first);

    // An emptied stored name counts as none, so the next read generates a new name and saves it.
    store.preferences().setString("playerName", "");
    const QString replaced = names.playerName();
    EXPECT_TRUE(form.match(replaced).hasMatch());
    EXPECT_EQ(store.preferences().string("playerName"), replaced);

    names.setPlayerName("  Spaced Out  ");
    EXPECT_EQ(names.playerName(), "  Spaced Out  ");
    // generateRandomName only returns a name and leaves the stored one alone; regenerateName also
    // stores what it returns.
    const QString generated = names.generateRandomName();
    EXPECT_EQ(store.preferences().string("playerName"), QStringLiteral("  Spaced Out  "));
    EXPECT_TRUE(form.match(generated).hasMatch());
    const QString regenerated = names.regenerateName();
    EXPECT_EQ(store.preferences().string("playerName"), regenerated);

    FixedRandom fixed;
    // The first index picks the prefix from the list in the pattern above (13 is Bean, 5 is
    // Whiskers). The second is the number, padded to four digits.
    fixed.indexes = {13, 3};
    EXPECT_EQ(PlayerNameManager(store.preferences(), fixed).generateRandomName(), "Bean_0003");
    fixed.indexes = {5, 9999};
    EXPECT_EQ(PlayerNameManager(store.preferences(), fixed).generateRandomName(), "Whiskers_9999");
}
