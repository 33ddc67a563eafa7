/*
 * Drives CharacterPopup and its character, rewards, friends and settings tabs over a PopupWorld,
 * which builds the application's objects on a real store against a chosen backend URL. Each test
 * uses a BackendProcess, a ScriptedServer with fixed replies, or an unreachable local address,
 * depending on the path under test. Model-level tests call tab methods and use waitUntil on busy
 * flags for asynchronous work. View tests load CharacterPopupView.qml into a ViewHarness, find
 * controls by their accessible names, send keys, clicks, hovers and wheel turns, and save
 * screenshots. Loot box timing is driven by advancing world.timers by hand, and several tests wait
 * for a won skin's frames to be cached before they end.
 */
#include "AppWorld.h"
#include "BackendProcess.h"
#include "EventWait.h"
#include "ManualTimerSource.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/LaunchAtLoginManager.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "ScriptedServer.h"
#include "SkinWorld.h"
#include "TaskRunner.h"
#include "TestFiles.h"
#include "UI/Popup/CharacterPopup.h"
#include "ViewHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <gtest/gtest.h>

namespace {

// The popup's objects as the application builds them, on a real store, talking to backendURL.
class PopupWorld : public AppWorld {
public:
    // The popup receives the world's objects plus callbacks that report into the fields below: key
    // readability comes from keysReadable, permission explanations are counted, opened URLs and
    // copied text are recorded, and hides and closes are counted. Members are initialised in
    // declaration order, and popup is declared last, so inviteURL and every counter already exist
    // when it is built. The invite is a parameter so the settings test can pass links that are not
    // web addresses.
    explicit PopupWorld(const QString& backendURL, const QByteArray& anonKey = "key", QString invite = "https://discord.gg/flumbozomps")
        : AppWorld(backendURL, anonKey)
        , inviteURL(std::move(invite))
        , popup(
              {tracker, rewards, skins, realtime, names, launchAtLogin, opening(), inviteURL, "flumbozomps.com",
                  [this] { return keysReadable; }, [this] { ++explanations; }, [this](const QUrl& url) { opened.append(url); },
                  [this](const QString& text) { copied = text; }},
              [this] { ++hides; }, [this] { ++closes; })
    {
        // Each SkinDidChange notification from the popup appends its "skin" value, which lets
        // tests check which skins were announced and how many times.
        notifications.observe("SkinDidChange", &popup, [this](const QVariantMap& info) { chosen.append(info.value("skin").toString()); });
    }

    QString inviteURL;
    bool keysReadable = true;
    int explanations = 0;
    QList<QUrl> opened;
    int hides = 0;
    int closes = 0;
    QStringList chosen;
    CharacterPopup popup;
};

// Appended to a locked cell's tooltip, which is also the accessible name the view tests look up.
const char* lockedSuffix = " (Locked - Open loot boxes to unlock)";

// Linear search of the tab's cells by "id". It returns an empty map when no cell matches, which
// tests use to assert that a skin is not offered.
QVariantMap cellOf(CharacterTab& tab, const QString& id)
{
    for (const QVariant& cell : tab.cells()) {
        if (cell.toMap().value("id") == id)
            return cell.toMap();
    }
    return {};
}

}

TEST(CharacterPopup, FiguresUseTheShortFormat)
{
    const struct {
        qint64 n;
        const char* shown;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1.0k"}, {12345, "12.3k"}, {999999, "1000.0k"}, {1000000, "1.0M"}, {1550000, "1.6M"}};
    for (const auto& c : cases)
        EXPECT_EQ(CharacterPopup::formatNumber(c.n), c.shown) << c.n;

    // These checks make no server call that has to succeed, so the world points at a local
    // address.
    PopupWorld world("http://127.0.0.1:9");
    // With nothing stored, the popup opens on the character tab.
    EXPECT_EQ(world.popup.selectedTab(), CharacterPopup::PopupTab::character); // a first opening
    // The streak shows as a day count, starting at "0d".
    EXPECT_EQ(world.popup.streak(), "0d");
    world.rewards.addPoints(12345);
    EXPECT_EQ(world.popup.pawPoints(), "12345"); // points are shown whole
}

TEST(CharacterPopup, ALootBoxCostsTheFullPriceAndOpensOverTheCard)
{
    BackendProcess backend;
    PopupWorld world(backend.url(), backend.anonKey());
    RewardsTab& tab = *world.popup.rewardsTab();
    world.rewards.addPoints(2999);
    EXPECT_FALSE(tab.isAffordable());
    // With too few points, openLootBox neither opens a box nor spends anything.
    world.popup.openLootBox();
    EXPECT_FALSE(world.popup.isOpeningLootBox());
    EXPECT_EQ(world.rewards.playerState().pawPoints, 2999); // nothing spent

    world.rewards.addPoints(1);
    EXPECT_TRUE(tab.isAffordable());
    // At exactly 3000 the box opens and the full price is taken at once, before any draw.
    world.popup.openLootBox();
    ASSERT_TRUE(world.popup.isOpeningLootBox());
    EXPECT_EQ(world.rewards.playerState().pawPoints, 0);
    EXPECT_FALSE(tab.isAffordable()); // the card dims again at once

    LootBoxOpening* box = world.popup.lootBox();
    box->tapBox();
    // The manual timers are advanced by hand after the tap. The draw itself comes from the
    // backend, hence the wait for a result.
    world.timers.advance(1100);
    ASSERT_TRUE(waitUntil([&] { return box->hasResult(); }, 10000));
    const QString won = box->result()->skin.id;
    EXPECT_TRUE(world.rewards.playerState().ownedSkinIds.contains(won));
    // The won skin counts toward the rewards tab's owned total.
    EXPECT_EQ(tab.ownedCount(), 1);
    box->close();
    EXPECT_FALSE(world.popup.isOpeningLootBox());
    // The new skin's frames arrive and the character tab offers it.
    ASSERT_TRUE(waitUntil([&] { return world.cloud.isSkinCached(won); }, 10000));
}

// Each LootBoxPurchase lives only for one loop pass. Destroying it while its box is unopened pays
// the price back, so the points return to 3500 every time. The refund is not counted as earned, so
// lifetime points stay at 3500.
TEST(CharacterPopup, ABoxStillUnopenedWhenTheApplicationEndsIsPaidBack)
{
    BackendProcess backend;
    AppWorld world(backend.url(), backend.anonKey());
    world.rewards.addPoints(3500);
    // Paid back as often as it is bought and left: the points come back, but nothing was earned.
    for (int i = 0; i < 3; ++i) {
        LootBoxPurchase purchase(world.opening(), world.rewards);
        purchase.buy();
        ASSERT_TRUE(purchase.isOpening());
        EXPECT_EQ(world.rewards.playerState().pawPoints, 500);
    }
    EXPECT_EQ(world.rewards.playerState().pawPoints, 3500);
    EXPECT_EQ(world.rewards.playerState().lifetimePawPoints, 3500);

    // An opened box is the player's, whatever happens next: nothing is paid back.
    qint64 afterTheDraw = 0;
    {
        LootBoxPurchase purchase(world.opening(), world.rewards);
        purchase.buy();
        purchase.lootBox()->tapBox();
        world.timers.advance(1100);
        ASSERT_TRUE(waitUntil([&] { return purchase.lootBox()->hasResult(); }, 10000));
        afterTheDraw = world.rewards.playerState().pawPoints;
    }
    EXPECT_EQ(world.rewards.playerState().pawPoints, afterTheDraw);
    ASSERT_EQ(world.rewards.playerState().ownedSkinIds.size(), 1);
    // The won skin's frames are fetched whatever became of the box; the test ends when they are here.
    EXPECT_TRUE(waitUntil([&] { return world.cloud.isSkinCached(world.rewards.playerState().ownedSkinIds.first()); }, 10000));
}

TEST(CharacterTab, CellsFollowOwnershipSelectionAndRarity)
{
    BackendProcess backend;
    PopupWorld world(backend.url(), backend.anonKey());
    CharacterTab& tab = *world.popup.characterTab();
    // run() blocks until the cloud catalogue has loaded.
    run(world.skins.loadCloudSkins());
    const QList<Skin> cloud = world.skins.cloudSkins();
    ASSERT_GE(cloud.size(), 2);
    // A skin of the player's own folder, and a remote player's skin registered on the side.
    QTemporaryDir own;
    world.skins.registerCustomSkin("my_cat", own.path(), std::nullopt);
    world.skins.registerCustomSkin(
        "friend_skin", own.path(), SkinRemoteURLs{"https://x/i.png", "https://x/l.png", "https://x/r.png", "https://x/b.png"});
    world.rewards.addOwnedSkin(cloud[0].id);

    const QVariantMap owned = cellOf(tab, cloud[0].id);
    EXPECT_TRUE(owned.value("isOwned").toBool());
    EXPECT_EQ(owned.value("tooltip"), cloud[0].name);
    // An owned cloud cell carries the skin's catalogue rarity as its raw string value.
    EXPECT_EQ(owned.value("rarity"), QString(rawValue(*world.cloud.getSkinRarity(cloud[0].id))));
    const QVariantMap locked = cellOf(tab, cloud[1].id);
    EXPECT_FALSE(locked.value("isOwned").toBool());
    // A locked cell's tooltip is the skin name followed by lockedSuffix.
    EXPECT_EQ(locked.value("tooltip"), cloud[1].name + lockedSuffix);
    EXPECT_TRUE(cellOf(tab, "friend_skin").isEmpty()); // drawn for another player, not offered to this one
    const Skin mine = *world.skins.getSkin("my_cat");
    EXPECT_TRUE(cellOf(tab, mine.id).value("isOwned").toBool());
    EXPECT_EQ(cellOf(tab, mine.id).value("rarity"), ""); // no dot for a local skin
    EXPECT_EQ(cellOf(tab, mine.id).value("colour"), "gray"); // and grey when its colour is unknown

    // Nothing stored: "cat" is the choice, the shipped cat, first and everyone's.
    ASSERT_FALSE(tab.cells().isEmpty());
    const QVariantMap cat = tab.cells().first().toMap();
    EXPECT_EQ(cat.value("id"), "cat");
    EXPECT_TRUE(cat.value("isOwned").toBool());
    EXPECT_TRUE(cat.value("hasImage").toBool());
    EXPECT_EQ(cat.value("rarity"), "");
    // Only the cat cell is selected, because nothing else has been stored as the selection.
    for (const QVariant& cell : tab.cells())
        EXPECT_EQ(cell.toMap().value("isSelected").toBool(), cell.toMap().value("id") == "cat")
            << cell.toMap().value("name").toString().toStdString();

    tab.selectSkin(cloud[1].id); // locked: nothing happens
    EXPECT_FALSE(tab.isDownloadingSkin());
    tab.selectSkin(mine.id);
    // A local skin needs no download, so choosing it is announced at once.
    EXPECT_EQ(world.chosen, QStringList{"my_cat"});
    EXPECT_TRUE(cellOf(tab, mine.id).value("isSelected").toBool());

    // An owned cloud skin without its frames: fetched first, then chosen, announced once.
    tab.selectSkin(cloud[0].id);
    EXPECT_TRUE(tab.isDownloadingSkin());
    ASSERT_TRUE(waitUntil([&] { return !tab.isDownloadingSkin(); }, 10000));
    // The announcement for a cloud skin carries the skin's name, and that name is also what is
    // stored under "selectedSkin".
    EXPECT_EQ(world.chosen, (QStringList{"my_cat", cloud[0].name}));
    EXPECT_EQ(world.preferences.string("selectedSkin"), cloud[0].name);
    EXPECT_TRUE(cellOf(tab, cloud[0].id).value("isSelected").toBool());
    EXPECT_TRUE(cellOf(tab, cloud[0].id).value("hasImage").toBool());
    tab.selectSkin("cat"); // the way back to the cat
    EXPECT_EQ(world.chosen.last(), "cat");
}

// The catalogue's frame URLs point at a path the scripted server does not answer, so the download
// of s1 must fail.
TEST(CharacterTab, AFailedDownloadKeepsTheSelectionAndSaysWhy)
{
    ScriptedServer server;
    server.on("/rest/v1/skins", {200, catalogueJson({{"s1", "rare", true}}, server.url() + "/missing")});
    PopupWorld world(server.url());
    CharacterTab& tab = *world.popup.characterTab();
    run(world.skins.loadCloudSkins());
    world.rewards.addOwnedSkin("s1");
    world.preferences.setString("selectedSkin", "cat");
    testing::internal::CaptureStdout();
    tab.selectSkin("s1");
    EXPECT_TRUE(tab.isDownloadingSkin());
    ASSERT_TRUE(waitUntil([&] { return !tab.isDownloadingSkin(); }, 10000));
    const std::string output = testing::internal::GetCapturedStdout();
    // The failure is logged with a fixed prefix, the stored selection stays "cat", and nothing is
    // announced.
    EXPECT_NE(output.find("Failed to download skin: "), std::string::npos) << output;
    EXPECT_EQ(world.preferences.string("selectedSkin"), "cat");
    EXPECT_TRUE(world.chosen.isEmpty());
}

TEST(CharacterTab, RefreshSpinsUntilTheCatalogueIsLoadedAndTiersShowWhatIsUnlocked)
{
    BackendProcess backend;
    PopupWorld world(backend.url(), backend.anonKey());
    CharacterTab& tab = *world.popup.characterTab();
    // Cell count before the catalogue is loaded, so the refresh must add cells.
    const qsizetype before = tab.cells().size();
    tab.refreshCloudSkins();
    EXPECT_TRUE(tab.isRefreshingCloudSkins());
    ASSERT_TRUE(waitUntil([&] { return !tab.isRefreshingCloudSkins(); }, 10000));
    EXPECT_GT(tab.cells().size(), before);

    for (const int tier : {1, 3}) {
        // The backend's admin command mints a code for the given tier. Redeeming tiers 1 and 3
        // should unlock exactly those two of the three tiers.
        const QString code = QString::fromUtf8(backend.admin({"codes", "add", "--tier", QString::number(tier)}).trimmed());
        ASSERT_TRUE(run(world.rewards.redeemBonkCode(code)).ok());
    }
    EXPECT_EQ(tab.unlockedTiers(), (QVariantList{true, false, true}));
}

TEST(RewardsTab, RedeemingShowsTheOutcomeInTheServersWords)
{
    // The backend allows only two failed redemptions before it refuses further attempts.
    BackendProcess backend({"--redeem-failure-limit", "2"});
    PopupWorld world(backend.url(), backend.anonKey());
    RewardsTab& tab = *world.popup.rewardsTab();
    EXPECT_EQ(tab.webSiteLine(), "Earn codes at flumbozomps.com");
    tab.redeem(); // an empty field sends nothing
    EXPECT_FALSE(tab.isRedeemingCode());

    // Each attempt sets the code, starts the redemption, checks that the tab is busy and its old
    // message is cleared, then waits for the reply.
    const auto redeem = [&](const QString& code) {
        tab.setBonkCode(code);
        tab.redeem();
        EXPECT_TRUE(tab.isRedeemingCode());
        EXPECT_TRUE(tab.redemptionMessage().isEmpty()); // a new attempt clears the old message
        waitUntil([&] { return !tab.isRedeemingCode(); }, 10000);
    };
    const QString code = QString::fromUtf8(backend.admin({"codes", "add", "--tier", "3"}).trimmed());
    // A lower-cased code is still accepted.
    redeem(code.toLower());
    EXPECT_TRUE(tab.redemptionSuccess());
    EXPECT_EQ(tab.redemptionMessage(), "Tier 3 skin unlocked!");
    EXPECT_EQ(tab.bonkCode(), ""); // emptied on success

    const struct {
        QString code;
        const char* message;
    } failures[] = {{code, "This code has already been redeemed."}, {"FLUMB-0000-0000", "Invalid code. Check your code and try again."},
        {"FLUMB-1111-1111", "Too many failed attempts. Please wait a few minutes and try again."}};
    // Three failures in order: reusing the redeemed code, an unknown code, then one more after two
    // failures, which hits the backend's limit. Each message is the server's text, and the typed
    // code is kept for editing.
    for (const auto& failure : failures) {
        redeem(failure.code);
        EXPECT_FALSE(tab.redemptionSuccess());
        EXPECT_EQ(tab.redemptionMessage(), failure.message);
        EXPECT_EQ(tab.bonkCode(), failure.code); // the typed code stays
    }
}

TEST(RoomSession, JoinsTheUpperCasedCodeOfAnyLengthAndCreatesRooms)
{
    BackendProcess backend;
    PopupWorld world(backend.url(), backend.anonKey());
    FriendsTab& tab = *world.popup.friendsTab();
    RoomSession& room = *tab.room();
    // With an empty code, join does nothing and never becomes busy.
    room.join(); // no code: nothing happens
    EXPECT_FALSE(room.isBusy());
    // Codes of four and seven letters are both joined, under their upper-cased form.
    // copyInviteLink is called in each room.
    for (const QString code : {"k7qx", "abcdefg"}) {
        room.setCodeInput(code);
        room.join();
        EXPECT_TRUE(room.isBusy());
        ASSERT_TRUE(waitUntil([&] { return !room.isBusy(); }, 10000));
        EXPECT_TRUE(room.isInRoom());
        EXPECT_EQ(room.currentRoomCode(), code.toUpper());
        EXPECT_EQ(room.codeInput(), ""); // emptied once joined
        EXPECT_EQ(tab.errorMessage(), "");
        room.copyInviteLink();
    }
    EXPECT_EQ(world.copied, "wumpets://join/K7QX"); // a room of seven letters cannot be shared by a link
    // Checked in the seven-letter room, which cannot be shared by a link.
    EXPECT_FALSE(room.canInvite());
    room.leave();
    EXPECT_FALSE(room.isInRoom());

    room.create();
    ASSERT_TRUE(waitUntil([&] { return room.isInRoom(); }, 10000));
    // A created room gets a four-character code, with every character from RoomCode::alphabet.
    EXPECT_EQ(room.currentRoomCode().size(), 4);
    for (const QChar c : room.currentRoomCode())
        EXPECT_TRUE(QByteArray(RoomCode::alphabet).contains(char(c.unicode())));

    // An invitation to another room waits for the player: staying forgets it, joining moves.
    const QString created = room.currentRoomCode();
    room.offerInvite("ZZ99");
    EXPECT_EQ(room.invitedRoomCode(), "ZZ99");
    room.declineInvite();
    EXPECT_EQ(room.invitedRoomCode(), "");
    EXPECT_EQ(room.currentRoomCode(), created);
    room.offerInvite("ZZ99");
    room.acceptInvite();
    ASSERT_TRUE(waitUntil([&] { return room.currentRoomCode() == "ZZ99"; }, 10000));
    EXPECT_EQ(room.invitedRoomCode(), "");
}

TEST(FriendsTab, AFailedJoinShowsTheShortTextAndLogsTheReason)
{
    // The join goes to an unreachable address. The timeout is longer than in the other tests
    // because the failure has to surface first.
    PopupWorld world("http://127.0.0.1:9");
    FriendsTab& tab = *world.popup.friendsTab();
    RoomSession& room = *tab.room();
    testing::internal::CaptureStdout();
    room.setCodeInput("ab12");
    room.join();
    ASSERT_TRUE(waitUntil([&] { return !room.isBusy(); }, 15000));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(tab.errorMessage(), "Failed to join room");
    EXPECT_FALSE(room.isInRoom());
    // The log carries the upper-cased code and the connection error, while the tab shows only the
    // short text.
    EXPECT_NE(output.find("[JOIN] Could not join room AB12: "), std::string::npos) << output;
    EXPECT_NE(output.find("refused"), std::string::npos) << output;
}

TEST(FriendsTab, SavingAnEmptyNameKeepsTheOldOne)
{
    PopupWorld world("http://127.0.0.1:9");
    FriendsTab& tab = *world.popup.friendsTab();
    const QString generated = tab.currentPlayerName();
    EXPECT_FALSE(generated.isEmpty()); // a name is made when there is none
    tab.startEditingName();
    // Editing starts from the current name.
    EXPECT_EQ(tab.newName(), generated);
    tab.setNewName("");
    tab.saveName();
    EXPECT_FALSE(tab.isEditingName());
    EXPECT_EQ(tab.currentPlayerName(), generated);
    EXPECT_EQ(world.names.playerName(), generated);

    tab.startEditingName();
    tab.setNewName("Bonko");
    tab.saveName();
    EXPECT_EQ(tab.currentPlayerName(), "Bonko");
    // A non-empty name is saved and stored under the player-name key.
    EXPECT_EQ(world.preferences.string(PlayerNameManager::playerNameKey), "Bonko");
}

TEST(SettingsTab, LinksVersionPermissionAndLaunchAtLogin)
{
    PopupWorld world("http://127.0.0.1:9");
    SettingsTab& tab = *world.popup.settingsTab();
    tab.openInvite();
    // A valid invite is passed to the open callback unchanged.
    EXPECT_EQ(world.opened, (QList<QUrl>{QUrl(world.inviteURL)}));
    tab.hide();
    EXPECT_EQ(world.hides, 1);

    // A link that is not a web address opens nothing.
    for (const char* link : {"not a url", "file:///etc/passwd", "javascript:alert(1)", "https://"}) {
        PopupWorld other("http://127.0.0.1:9", "key", link);
        other.popup.settingsTab()->openInvite();
        EXPECT_TRUE(other.opened.isEmpty()) << link;
    }

    // The application version is global, so the test saves it and restores it after the version
    // checks.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("");
    // An empty version shows as "?".
    EXPECT_EQ(SettingsTab::versionText(), "Flumbo Zomps v?");
    QCoreApplication::setApplicationVersion("1.2.3");
    EXPECT_EQ(SettingsTab::versionText(), "Flumbo Zomps v1.2.3");
    QCoreApplication::setApplicationVersion(version);

    EXPECT_EQ(tab.permissionExplanation(), "");
    tab.checkKeyAccess();
    EXPECT_EQ(world.explanations, 0); // keys can be read: nothing to explain
    // When keys cannot be read, checking key access asks for an explanation once and sets an
    // explanation text that mentions input.
    world.keysReadable = false;
    tab.checkKeyAccess();
    EXPECT_EQ(world.explanations, 1);
    EXPECT_TRUE(tab.permissionExplanation().contains("input"));

    // The tab exposes the world's launch-at-login manager itself.
    EXPECT_EQ(tab.launchAtLogin(), &world.launchAtLogin); // the application's one switch
}

namespace {

// The popup's card in a window of its own, drawn off screen.
class PopupViewTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(screen.ready()); }
    // Every screenshot name starts with "popup-".
    void shot(const QString& name) { screen.shot("popup-" + name); }
    QQuickItem* control(const QString& name) { return screen.control(name); }
    void key(Qt::Key key) { screen.key(key); }

    BackendProcess backend;
    PopupWorld world{backend.url(), backend.anonKey()};
    ViewHarness screen{"Popup/CharacterPopupView.qml", {{"popup", QVariant::fromValue(&world.popup)}}, QSize(300, 420)};
};

}

TEST_F(PopupViewTest, EachTabShowsItsScreen)
{
    // The keystroke earns a point, which the rewards section below subtracts.
    world.tracker.recordKeystroke();
    run(world.skins.loadCloudSkins());
    world.rewards.addOwnedSkin(world.skins.cloudSkins().first().id);
    EXPECT_TRUE(control("Refresh cloud skins"));
    EXPECT_TRUE(control("Tier 1 locked"));
    EXPECT_TRUE(control(world.skins.cloudSkins().first().name)); // owned
    EXPECT_TRUE(control(world.skins.cloudSkins().last().name + lockedSuffix));
    // The selected tab's underline lies inside the tab bar, not over the content below it.
    QQuickItem* characterTab = control("Character");
    ASSERT_TRUE(characterTab);
    // The selected tab's underline is found by object name; its bottom edge, mapped into the tab,
    // must not pass the tab's height.
    QQuickItem* underline = characterTab->findChild<QQuickItem*>("underline");
    ASSERT_TRUE(underline);
    EXPECT_LE(
        underline->mapRectToItem(characterTab, QRectF(0, 0, underline->width(), underline->height())).bottom(), characterTab->height());
    shot("character");
    // A locked cell tells, on hover, its whole name and how to unlock it.
    const QString lockedTip = world.skins.cloudSkins().last().name + lockedSuffix;
    QQuickItem* locked = control(lockedTip);
    // Hovers over the centre of the locked cell and waits for its tooltip to appear.
    screen.hover(locked->mapToScene(QPointF(locked->width() / 2, locked->height() / 2)));
    EXPECT_TRUE(waitUntil([&] { return screen.showsText(lockedTip); }, 2000));
    shot("character-tooltip");
    world.popup.setSelectedTab(CharacterPopup::PopupTab::rewards);
    screen.nextFrame();
    EXPECT_FALSE(screen.showsText(lockedTip)); // it goes with its tab

    world.popup.setSelectedTab(CharacterPopup::PopupTab::rewards);
    // Tops the points up to exactly 2999, whatever the keystroke earned.
    world.rewards.addPoints(2999 - world.rewards.playerState().pawPoints); // the keystroke earned one
    QQuickItem* box = control("Open Loot Box for 3000 paw points");
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isEnabled());
    // The disabled loot box button is drawn at 0.6 opacity, and at full opacity once it is
    // affordable.
    EXPECT_DOUBLE_EQ(box->opacity(), 0.6);
    EXPECT_FALSE(control("Redeem")->isEnabled()); // nothing typed
    world.popup.rewardsTab()->setBonkCode("FLUMB-0000-0000");
    world.popup.rewardsTab()->redeem();
    ASSERT_TRUE(waitUntil([&] { return !world.popup.rewardsTab()->isRedeemingCode(); }, 10000));
    // The server's message for the invalid code appears as a control in the view.
    EXPECT_TRUE(control("Invalid code. Check your code and try again."));
    shot("rewards-2999");
    world.rewards.addPoints(1);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_DOUBLE_EQ(box->opacity(), 1.0);
    shot("rewards-3000");

    world.popup.setSelectedTab(CharacterPopup::PopupTab::friends);
    EXPECT_TRUE(control("Room code"));
    EXPECT_FALSE(control("Join Room")->isEnabled());
    shot("friends");
    world.popup.friendsTab()->room()->setCodeInput("k7qx");
    world.popup.friendsTab()->room()->join();
    ASSERT_TRUE(waitUntil([&] { return world.popup.friendsTab()->room()->isInRoom(); }, 10000));
    EXPECT_TRUE(control("Leave Room"));
    EXPECT_TRUE(control("Room code K7QX"));
    shot("friends-connected");

    world.popup.setSelectedTab(CharacterPopup::PopupTab::settings);
    EXPECT_TRUE(control("Launch at Login"));
    EXPECT_TRUE(control("Hide Wumpets"));
    EXPECT_TRUE(control("Accessibility"));
    shot("settings");
    // Scrolls the settings content down so the footer link comes into the view.
    screen.wheel(QPointF(150, 300), -600);
    EXPECT_TRUE(control("Join Discord"));
    shot("settings-footer");
    world.keysReadable = false; // a Wayland session outside the input group
    world.popup.settingsTab()->checkKeyAccess();
    shot("settings-no-keys");
}

TEST_F(PopupViewTest, TheFocusedControlScrollsIntoViewAndTheSwitchReadsTheFolder)
{
    world.popup.setSelectedTab(CharacterPopup::PopupTab::settings);
    QQuickItem* feedback = control("Send Feedback");
    ASSERT_TRUE(feedback);
    QQuickItem* contentArea = feedback->parentItem();
    // Walks up from the feedback button to the nearest enclosing Flickable; inView compares the
    // item's rectangle with that Flickable's visible height.
    while (contentArea && !contentArea->inherits("QQuickFlickable"))
        contentArea = contentArea->parentItem();
    ASSERT_TRUE(contentArea);
    const auto inView = [&](QQuickItem* item) {
        const QRectF shown = item->mapRectToItem(contentArea, QRectF(0, 0, item->width(), item->height()));
        return shown.top() >= 0 && shown.bottom() <= contentArea->height();
    };
    EXPECT_FALSE(inView(feedback)); // below the popup's edge at first
    // Tabs forward at most 20 times until the feedback button has focus, so a broken focus chain
    // fails the assertion instead of looping.
    for (int i = 0; i < 20 && screen.view.activeFocusItem() != feedback; ++i)
        key(Qt::Key_Tab);
    ASSERT_EQ(screen.view.activeFocusItem(), feedback);
    // Focusing the control must have scrolled it into view.
    EXPECT_TRUE(inView(feedback));
    shot("settings-focus-scrolled");

    // The autostart entry goes away outside the application: the switch says so when shown again.
    world.launchAtLogin.setLaunchAtLogin(true);
    QQuickItem* launch = nullptr; // the switch, inside the row of the same name
    // Takes the last visible switch in the view as the launch-at-login switch.
    for (QQuickItem* item : screen.view.rootObject()->findChildren<QQuickItem*>()) {
        if (item->inherits("QQuickSwitch") && item->isVisible())
            launch = item;
    }
    ASSERT_TRUE(launch);
    EXPECT_TRUE(launch->property("checked").toBool());
    // The autostart entry file is deleted behind the manager's back. Hiding and showing the view
    // must make the switch read the real state again.
    ASSERT_TRUE(QFile::remove(world.launchAtLogin.entryPath()));
    screen.view.hide();
    screen.view.show();
    EXPECT_TRUE(waitUntil([&] { return !launch->property("checked").toBool(); }));

    // A folder that cannot be written: the switch the player turned on snaps back off.
    const QString folder = QFileInfo(world.launchAtLogin.entryPath()).absolutePath();
    // Replaces the entry's folder with a plain file of the same name, so writing the entry must
    // fail when the switch is clicked.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    screen.click(launch->mapToScene(QPointF(launch->width() / 2, launch->height() / 2)));
    EXPECT_FALSE(launch->property("checked").toBool());
    // The switch returns to off and the manager reports launch at login as disabled.
    EXPECT_FALSE(world.launchAtLogin.isEnabled());
}

TEST_F(PopupViewTest, TheBoxOpensOverTheCardAndEscapeCloses)
{
    world.rewards.addPoints(6000); // enough for a second box: the button that opened it stays enabled
    world.popup.setSelectedTab(CharacterPopup::PopupTab::rewards);
    QQuickItem* box = control("Open Loot Box for 3000 paw points");
    ASSERT_TRUE(box);
    box->forceActiveFocus();
    // Return presses the focused button and opens the box over the card.
    key(Qt::Key_Return);
    ASSERT_TRUE(world.popup.isOpeningLootBox());
    EXPECT_TRUE(control("Loot Box"));
    shot("loot-box");
    key(Qt::Key_Return); // taps the box
    // Return now reaches the box, and a tap moves it into the shaking phase.
    EXPECT_EQ(world.popup.lootBox()->phase(), LootBoxOpening::Phase::shaking);
    world.timers.advance(1100);
    ASSERT_TRUE(waitUntil([&] { return world.popup.lootBox()->hasResult(); }, 10000));
    // Further timer time lets the reveal finish before the screenshot.
    world.timers.advance(2000);
    shot("loot-box-revealed");
    world.popup.lootBox()->close();
    EXPECT_FALSE(world.popup.isOpeningLootBox());

    // The keyboard is back on the control that opened the box, and Escape closes the popup.
    EXPECT_TRUE(waitUntil([&] { return screen.view.activeFocusItem() == control("Open Loot Box for 3000 paw points"); }));
    key(Qt::Key_Escape);
    EXPECT_EQ(world.closes, 1);
}

TEST_F(PopupViewTest, TheBoxOverTheCardIsModalAndOpaque)
{
    world.rewards.addPoints(3000);
    world.popup.setSelectedTab(CharacterPopup::PopupTab::rewards);
    world.popup.openLootBox();
    ASSERT_TRUE(world.popup.isOpeningLootBox());
    ASSERT_TRUE(control("Loot Box"));
    // Nothing of the card shows through the box, nor takes a key or a press.
    EXPECT_FALSE(control("Close"));
    EXPECT_FALSE(control("Character"));
    const QImage covered = screen.view.grabWindow();
    // Five sample points across the window must all be dark, so the box covers the whole card.
    for (const QPoint at : {QPoint(40, 25), QPoint(150, 70), QPoint(20, 200), QPoint(280, 20), QPoint(280, 380)})
        EXPECT_LT(QColor(covered.pixel(at)).lightnessF(), 0.3) << at.x() << "," << at.y();
    // Eight Tab presses must never focus an item with a title, which is how the card's tabs are
    // told apart here.
    for (int i = 0; i < 8; ++i) {
        key(Qt::Key_Tab);
        QQuickItem* focused = screen.view.activeFocusItem();
        EXPECT_TRUE(focused && focused->property("title").toString().isEmpty()) << "a tab of the card took the focus";
    }
    // Clicks where the card's close button and first tab lie must reach neither of them.
    screen.click(QPointF(278, 22)); // where the card's X lies
    screen.click(QPointF(40, 75)); // and its first tab
    EXPECT_EQ(world.closes, 0);
    EXPECT_EQ(world.popup.selectedTab(), CharacterPopup::PopupTab::rewards);
    EXPECT_TRUE(world.popup.isOpeningLootBox());

    // Reopened on a result, the popup's keys go to the result's main action.
    world.popup.lootBox()->tapBox();
    world.timers.advance(1100);
    ASSERT_TRUE(waitUntil([&] { return world.popup.lootBox()->hasResult(); }, 10000));
    world.timers.advance(2000);
    // Hiding and showing the view after the reveal must put focus on the result's main button:
    // "Close" for a duplicate, "Equip Now" otherwise.
    screen.view.hide();
    screen.view.show();
    ASSERT_TRUE(waitUntil([&] { return screen.view.activeFocusItem() != nullptr; }));
    EXPECT_EQ(screen.view.activeFocusItem()->property("text").toString(), world.popup.lootBox()->isDuplicate() ? "Close" : "Equip Now");
    shot("loot-box-revealed-focus");
    // The skin won is fetched in the background: the test ends once it is here, not mid-download.
    ASSERT_FALSE(world.rewards.playerState().ownedSkinIds.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return world.cloud.isSkinCached(world.rewards.playerState().ownedSkinIds.first()); }, 10000));
}

TEST(CharacterPopupEmptyDraw, SaysWhatHappenedAndClosingPaysTheBoxBack)
{
    // A case gives the catalogue reply the scripted server sends, or none to use an unreachable
    // address, and the message the box must show.
    struct Case {
        const char* name;
        std::optional<ScriptedServer::Reply> catalogue; // nothing: the backend cannot be reached
        const char* message;
    };
    // The server is created before the cases because the second case's catalogue needs its URL.
    ScriptedServer server;
    const Case cases[] = {{"unreachable", std::nullopt, "The skin catalogue cannot be reached right now."},
        {"nothing eligible", ScriptedServer::Reply{200, catalogueJson({{"s1", "rare", false}}, server.url())},
            "The skin catalogue has no skins to draw right now."}};
    for (const Case& c : cases) {
        // Only the reachable case registers a catalogue reply; its single skin is flagged so that
        // nothing can be drawn.
        if (c.catalogue)
            server.on("/rest/v1/skins", *c.catalogue);
        PopupWorld world(c.catalogue ? server.url() : "http://127.0.0.1:9");
        world.rewards.addPoints(3500);
        // Each case gets a fresh world and view, so the price paid and its refund are checked from
        // the same starting 3500 points.
        ViewHarness screen("Popup/CharacterPopupView.qml", {{"popup", QVariant::fromValue(&world.popup)}}, QSize(300, 420));
        ASSERT_TRUE(screen.ready());
        world.popup.openLootBox();
        LootBoxOpening* box = world.popup.lootBox();
        box->tapBox();
        world.timers.advance(1100);
        ASSERT_TRUE(waitUntil([&] { return !box->errorMessage().isEmpty(); }, 15000)) << c.name;
        EXPECT_EQ(box->errorMessage(), c.message) << c.name;
        EXPECT_TRUE(screen.control(c.message)) << c.name;
        EXPECT_TRUE(screen.control("Try Again")) << c.name;
        EXPECT_TRUE(screen.control("Close")) << c.name;
        // The 3000 price is already taken when the draw fails, leaving 500.
        EXPECT_EQ(world.rewards.playerState().pawPoints, 500);
        screen.shot(QStringLiteral("popup-loot-box-empty-") + QString::fromUtf8(c.name).replace(' ', '-'));
        screen.key(Qt::Key_Escape); // closes a box that never drew, and pays it back
        EXPECT_FALSE(world.popup.isOpeningLootBox()) << c.name;
        // Escape closes a box that never drew and pays the 3000 back, returning the points to
        // 3500.
        EXPECT_EQ(world.rewards.playerState().pawPoints, 3500) << c.name;
    }
}
