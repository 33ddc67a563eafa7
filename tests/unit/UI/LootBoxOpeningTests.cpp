/*
 * Tests LootBoxOpening, the loot box screen's logic, with its timeline moved by a
 * ManualTimerSource so each phase can be checked at exact times. OpeningTest runs the draws on a
 * real backend process, while RevealTest serves a one-skin catalogue from a ScriptedServer and
 * drives the QML view with the Return key. Further tests cover the rarity styles,
 * LootBoxResultHandler's crediting of refunds and new skins, and SkinGridBackground's cell
 * indexing and frame loading.
 */
#include "BackendProcess.h"
#include "EventWait.h"
#include "FixedRandom.h"
#include "ManualTimerSource.h"
#include "Models/ActivityTracker.h"
#include "Platform/SecureRandom.h"
#include "Rewards/LootBoxResultHandler.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "ScriptedServer.h"
#include "SkinWorld.h"
#include "TaskRunner.h"
#include "TestFiles.h"
#include "UI/LootBox/LootBoxOpening.h"
#include "UI/Onboarding/SkinGridBackground.h"
#include "ViewHarness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <gtest/gtest.h>

namespace {

using Phase = LootBoxOpening::Phase;

// The opening screen's logic on a real backend, with time moved by hand.
class OpeningTest : public testing::Test {
protected:
    // Members are built in declaration order, so backend already runs when world takes its URL; an
    // empty url means that backend.
    explicit OpeningTest(const QString& url = {})
        : world(url.isEmpty() ? backend.url() : url, backend.anonKey())
        , lootBoxes(*world.cloud, SecureRandom::shared(), world.clock)
    {
    }

    // Skin ids passed as owned make a draw of one of them a duplicate; each result handed to the
    // callback is kept in opened.
    std::unique_ptr<LootBoxOpening> open(QStringList owned = {})
    {
        return std::make_unique<LootBoxOpening>(
            LootBoxOpening::Services{lootBoxes, *world.cloud, world.http, world.store.preferences(), world.notifications, timers}, owned,
            [this](const LootBoxResult& result) { opened.append(result); });
    }

    BackendProcess backend;
    SkinWorld world;
    LootBoxService lootBoxes;
    // Time moves only when advance is called, so the phase times below are exact.
    ManualTimerSource timers;
    QList<LootBoxResult> opened;
};

// Points the world at a loopback port the test expects nothing to answer, so every draw fails.
class UnreachableOpeningTest : public OpeningTest {
protected:
    UnreachableOpeningTest()
        : OpeningTest(QStringLiteral("http://127.0.0.1:9"))
    {
    }
};

}

TEST_F(OpeningTest, ATapRunsTheTimelineOnceAndRevealsTheDraw)
{
    auto opening = open();
    opening->tapBox();
    // The timeline starts only once, from the idle phase.
    opening->tapBox(); // a second tap starts nothing
    EXPECT_EQ(opening->phase(), Phase::shaking);
    QList<double> offsets;
    for (int k = 0; k < 8; ++k) {
        // The first pass reads t = 0; each later one moves 75 ms on, up to 525 ms.
        timers.advance(k == 0 ? 0 : 75); // t = 0.075 k s
        offsets.append(opening->shakeOffset());
        // Particles show from 300 ms, so from k = 4 on.
        EXPECT_EQ(opening->showParticles(), 75 * k >= 300) << k; // the burst starts at 0.3 s
    }
    // The box swings 12 px to each side in turn at each 75 ms step.
    EXPECT_EQ(offsets, (QList<double>{12, -12, 12, -12, 12, -12, 12, -12}));
    EXPECT_EQ(opening->phase(), Phase::shaking);
    // Advances to 600 ms in absolute time, whatever has passed already.
    timers.advance(600 - timers.now());
    EXPECT_EQ(opening->phase(), Phase::opening);
    EXPECT_EQ(opening->shakeOffset(), 0);
    EXPECT_EQ(opening->boxScale(), 1.5);
    // At 0.6 s the box has grown to 1.5 times its size and faded out.
    EXPECT_EQ(opening->boxOpacity(), 0);
    // The draw has not been reported yet at 0.6 s.
    EXPECT_TRUE(opened.isEmpty());
    timers.advance(1100 - timers.now());
    // The reveal also waits for the draw and the frame from the backend, so this can take real
    // time.
    ASSERT_TRUE(waitUntil([&] { return opening->phase() == Phase::revealed; }, 10000));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opening->displayName(), opened.first().skin.displayName);
    EXPECT_FALSE(opening->skinImage().isNull()); // the idle frame, fetched from the backend
    EXPECT_FALSE(opening->showParticles());
    EXPECT_EQ(opening->revealScale(), 1.0);
    EXPECT_EQ(opening->revealOpacity(), 1.0);
    EXPECT_TRUE(opening->isPresented());
}

TEST_F(OpeningTest, EquipStoresTheNameAnnouncesItAndCloses)
{
    auto opening = open();
    QVariantMap announced;
    // The observer is tied to the opening object, so it ends with it.
    world.notifications.observe("SkinDidChange", opening.get(), [&](const QVariantMap& info) { announced = info; });
    opening->tapBox();
    // One jump past the whole timeline is enough for the draw to start.
    timers.advance(1100);
    ASSERT_TRUE(waitUntil([&] { return opening->hasResult(); }, 10000));
    opening->equip();
    const QString name = opened.first().skin.name;
    EXPECT_NE(name, opened.first().skin.id); // the name, which is what "selectedSkin" holds
    EXPECT_EQ(world.store.preferences().string("selectedSkin"), name);
    EXPECT_EQ(announced.value("skin").toString(), name);
    EXPECT_FALSE(opening->isPresented());
}

TEST_F(OpeningTest, AnOwnedSkinIsADuplicateWithItsRefund)
{
    // Owning the whole catalogue makes every draw a duplicate.
    QStringList everything;
    // run waits for the async fetch; a failed fetch gives an empty list, which the assertion below
    // rejects.
    for (const CloudSkin& skin : run(world.cloud->fetchSkinCatalog()).value.value_or(QList<CloudSkin>{}))
        everything.append(skin.id);
    ASSERT_FALSE(everything.isEmpty());
    auto opening = open(everything);
    opening->tapBox();
    timers.advance(1100);
    ASSERT_TRUE(waitUntil([&] { return opening->hasResult(); }, 10000));
    EXPECT_TRUE(opening->isDuplicate());
    // The refund comes from the service's table for the drawn skin's rarity.
    EXPECT_EQ(opening->refundAmount(), LootBoxService::refundAmount(opened.first().skin.itemRarity()));
    EXPECT_GT(opening->refundAmount(), 0);
}

TEST_F(UnreachableOpeningTest, NoDrawBringsTheBoxBackWithAMessage)
{
    auto opening = open();
    opening->tapBox();
    timers.advance(1100);
    // The failed request can take a while, hence the long wait.
    ASSERT_TRUE(waitUntil([&] { return opening->phase() == Phase::idle; }, 15000));
    EXPECT_TRUE(opened.isEmpty()); // onOpen is never called without a result
    EXPECT_TRUE(opening->isPresented());
    EXPECT_FALSE(opening->errorMessage().isEmpty());
    // The box is shown again after its fade, ready for another tap.
    EXPECT_EQ(opening->boxOpacity(), 1.0);
    opening->tapBox(); // and it can be tried again
    EXPECT_EQ(opening->phase(), Phase::shaking);
}

TEST(LootBoxOpeningLook, EachRarityHasItsColourAndUnknownOnesLookCommon)
{
    const struct {
        const char* rarity;
        const char* colour;
        const char* to;
        const char* symbol;
        const char* label;
    } rows[] = {{"common", "gray", "gray", "circle.fill", "Common"}, {"uncommon", "green", "mint", "diamond.fill", "Uncommon"},
        {"rare", "blue", "cyan", "star.fill", "Rare"}, {"legendary", "purple", "pink", "crown.fill", "Legendary"},
        {"mythic", "yellow", "orange", "sparkles", "Mythic"}, {"shiny", "gray", "gray", "circle.fill", "Common"}};
    for (const auto& row : rows) {
        const LootBoxOpening::RarityStyle style = LootBoxOpening::rarityStyle(QString::fromUtf8(row.rarity));
        EXPECT_EQ(style.colour, row.colour) << row.rarity;
        EXPECT_EQ(style.gradientTo, row.to) << row.rarity;
        EXPECT_EQ(style.symbol, row.symbol) << row.rarity;
        EXPECT_EQ(style.label, row.label) << row.rarity;
    }
    // Only common is checked for the opacity of its gradient's end.
    EXPECT_EQ(LootBoxOpening::rarityStyle("common").gradientToOpacity, 0.7);
}

TEST_F(OpeningTest, TheHostCreditsARefundOrOwnsTheSkinAndFetchesItsFrames)
{
    // A RewardManager over the world's preferences; the test expects its points to start at 0.
    RewardManager rewards(world.store.preferences(), world.clock, SecureRandom::shared(), world.http, QString());
    const QList<CloudSkin> catalogue = run(world.cloud->fetchSkinCatalog()).value.value_or(QList<CloudSkin>{});
    ASSERT_FALSE(catalogue.isEmpty());
    const CloudSkin skin = catalogue.first();

    // A duplicate credits its refund, 900 here, and does not add the skin to the owned list.
    LootBoxResultHandler::handle({skin, true, 900}, rewards, *world.cloud, world.notifications);
    EXPECT_EQ(rewards.playerState().pawPoints, 900);
    EXPECT_TRUE(rewards.playerState().ownedSkinIds.isEmpty());

    // A new skin is owned and announced, and its frames are fetched into the cache.
    LootBoxResultHandler::handle({skin, false, 0}, rewards, *world.cloud, world.notifications);
    EXPECT_EQ(rewards.playerState().ownedSkinIds, QStringList{skin.id});
    ASSERT_TRUE(waitUntil([&] { return world.skinsDidChangePosts == 1; }, 10000));
    EXPECT_TRUE(world.cloud->isSkinCached(skin.id));
}

namespace {

// Draws a block of the colour on a transparent square. For side 16 the block covers x 4–11 and y
// 4–13.
QByteArray pngOf(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = side / 4; y < side - side / 8; ++y)
        for (int x = side / 4; x < side - side / 4; ++x)
            image.setPixelColor(x, y, colour);
    return pngBytes(image);
}

// One reveal case: the rarity served, whether the skin is already owned, and the badge and rarity
// label the card should show.
struct Reveal {
    const char* rarity;
    bool owned;
    const char* badge;
    const char* label;
    const char* id = "s1"; // its display name is "Skin " and the id
};

class RevealTest : public testing::TestWithParam<Reveal> { };

}

TEST_P(RevealTest, TheScreenShowsTheCardOfTheDraw)
{
    // A catalogue of one skin of the rarity, so that the draw is known.
    ScriptedServer server;
    const QString id = QString::fromUtf8(GetParam().id);
    // The catalogue's frames are served under <server>/f, so the idle frame route below matches
    // the drawn skin.
    server.on("/rest/v1/skins", {200, catalogueJson({{id, QString::fromUtf8(GetParam().rarity), true}}, server.url() + "/f")});
    server.on("/f/" + id + "/idle.png", {200, pngOf(16, QColor(0x40, 0x90, 0xff)), "image/png"});
    SkinWorld world(server.url(), "key");
    // The top roll falls back to the one rarity in stock.
    FixedRandom roll;
    roll.doubles = {0.9999};
    LootBoxService lootBoxes(*world.cloud, roll, world.clock);
    ManualTimerSource timers;
    // Owning the only skin makes the draw a duplicate.
    LootBoxOpening opening({lootBoxes, *world.cloud, world.http, world.store.preferences(), world.notifications, timers},
        GetParam().owned ? QStringList{id} : QStringList{}, [](const LootBoxResult&) {});

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // The view's QML reads the opening object from this initial property, so it is set before
    // setSource.
    view.setInitialProperties({{"opening", QVariant::fromValue(&opening)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Wumpets/UI/LootBox/LootBoxOpeningView.qml")));
    // Prints the first QML error if the view failed to load.
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(350, 500);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.isExposed(); }));
    const auto shot = [&](const QString& name) { ViewHarness::savePicture(view, "opening-" + name); };
    shot("idle");
    // Return presses the main action: the box.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_EQ(opening.phase(), LootBoxOpening::Phase::shaking);
    // At 150 ms the box is shaking.
    timers.advance(150);
    shot("shaking");
    // At 400 ms the burst, which starts at 300 ms, is on screen.
    timers.advance(250);
    shot("burst");
    // At 1100 ms the timeline has run its full length and the reveal waits only on the draw.
    timers.advance(700);
    ASSERT_TRUE(waitUntil([&] { return opening.hasResult(); }, 10000));
    QQuickItem* root = view.rootObject();
    const auto item = [&](const char* name) { return root->findChild<QQuickItem*>(QString::fromUtf8(name)); };
    ASSERT_TRUE(item("badge"));
    EXPECT_EQ(item("badge")->property("text").toString(), GetParam().badge);
    EXPECT_EQ(item("rarity")->property("text").toString(), GetParam().label);
    // A new skin offers Equip; a duplicate shows its refund instead.
    EXPECT_EQ(item("equip")->isVisible(), !GetParam().owned);
    EXPECT_TRUE(item("close")->isVisible());
    EXPECT_EQ(item("refund")->isVisible(), GetParam().owned);
    // The name, however long, stays whole on the card or ends in an ellipsis inside it.
    QQuickItem* name = item("name");
    ASSERT_TRUE(name);
    // Once the card's spring has settled.
    const auto shown = [&] { return name->mapRectToItem(root, QRectF(0, 0, name->width(), name->height())); };
    // Waits for the name to lie within the view's 350 px width, which also covers the long-name
    // case.
    EXPECT_TRUE(waitUntil([&] { return shown().left() >= 0 && shown().right() <= 350; })) << shown().left() << " " << shown().right();
    if (GetParam().owned) {
        EXPECT_EQ(item("refund")->property("text").toString(),
            QStringLiteral("+%1 points refunded")
                .arg(LootBoxService::refundAmount(fromRawValue<ItemRarity>(GetParam().rarity).value_or(ItemRarity::common))));
    }
    shot(QString::fromUtf8(GetParam().rarity) + (GetParam().owned ? "-duplicate" : ""));
    // Return again: equip a new skin, close a duplicate.
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_FALSE(opening.isPresented());
    // Only the Return that equips a new skin stores selectedSkin.
    EXPECT_EQ(world.store.preferences().string("selectedSkin").has_value(), !GetParam().owned);
}

INSTANTIATE_TEST_SUITE_P(Rarities, RevealTest,
    testing::Values(Reveal{"common", false, "NEW!", "Common"}, Reveal{"uncommon", false, "NEW!", "Uncommon"},
        Reveal{"rare", true, "DUPLICATE", "Rare"}, Reveal{"legendary", false, "NEW!", "Legendary"},
        Reveal{"mythic", false, "NEW!", "Mythic"}, Reveal{"shiny", false, "NEW!", "Common"},
        Reveal{"mythic", false, "NEW!", "Mythic", "Magnificent_Bonk_Champion_Of_The_Whole_Wide_Desktop"}),
    [](const auto& info) {
        // Builds unique case names such as rareDuplicate or mythicLongName from the case fields.
        return std::string(info.param.rarity) + (info.param.owned ? "Duplicate" : "")
            + (std::string(info.param.id) != "s1" ? "LongName" : "");
    });

TEST(SkinGridBackground, CellsTakeTheImagesInTurn)
{
    // 24 images over 8 x 6 cells: 0 to 23 twice over.
    EXPECT_EQ(SkinGridBackground::imageIndex(0, 0, 8, 24), 0);
    // Traced as row × 8 + column modulo 24: (2, 7) gives 23, (3, 0) gives 24 mod 24 = 0, and (5,
    // 7) gives 47 mod 24 = 23.
    EXPECT_EQ(SkinGridBackground::imageIndex(2, 7, 8, 24), 23);
    EXPECT_EQ(SkinGridBackground::imageIndex(3, 0, 8, 24), 0);
    EXPECT_EQ(SkinGridBackground::imageIndex(5, 7, 8, 24), 23);
    // One image fills every cell; none leaves them all empty.
    for (const auto& [row, column] : {std::pair{0, 0}, std::pair{4, 5}})
        EXPECT_EQ(SkinGridBackground::imageIndex(row, column, 8, 1), 0);
    // With no images there is no index at all, not 0.
    EXPECT_FALSE(SkinGridBackground::imageIndex(1, 3, 8, 0));
}

TEST(SkinGridBackground, LoadsTheFirst24IdleFramesAndSkipsWhatCannotBeHad)
{
    ScriptedServer server;
    QList<std::tuple<QString, QString, bool>> rows;
    // Thirty common skins; only the first 24 should have their frames fetched.
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        rows.append({id, "common", true});
        // One frame is not a picture and one is missing: both are skipped.
        if (i == 3)
            server.on("/f/" + id + "/idle.png", {200, "not a picture", "image/png"});
        else if (i != 5)
            server.on("/f/" + id + "/idle.png", {200, pngOf(8, Qt::red), "image/png"});
    }
    server.on("/rest/v1/skins", {200, catalogueJson(rows, server.url() + "/f")});
    SkinWorld world(server.url(), "key");
    const auto images = run(SkinGridBackground::loadImages(*world.cloud, world.http));
    ASSERT_TRUE(images.ok()) << images.error.toStdString();
    // 24 tried, less s3 and s5, gives 22.
    EXPECT_EQ(images.value->size(), 22); // the first 24, less the two that fail
    // s24 is the 25th skin, so it is never asked for.
    EXPECT_EQ(server.hits("/f/s24/idle.png"), 0);

    // A world with no server behind it.
    SkinWorld nowhere("http://127.0.0.1:9", "key");
    testing::internal::CaptureStdout();
    const auto none = run(SkinGridBackground::loadImages(*nowhere.cloud, nowhere.http));
    // The failure is logged on standard output with this prefix.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to load skin images: "), std::string::npos);
    // A failed load still gives a value: an empty list, not an error.
    EXPECT_TRUE(none.value->isEmpty());
}
