/*
 * Checks the settings window, first through the models that SettingsPages exposes and then through
 * SettingsView.qml and ActivityChart.qml in a ViewHarness. SettingsWorld builds the pages the way
 * the application does, on top of an AppWorld, with hooks the tests steer: an accessibility probe
 * that returns keysReadable, counters for explanation and restart requests, and a copy hook that
 * writes into copied. Real exchanges run against a BackendProcess, failures against a local
 * address that nothing serves, and fixed catalogues against a ScriptedServer. Time moves only
 * through the world's manual clock and timers, so streaks, midnight and polling are stepped by
 * hand.
 */
#include "App/AppDelegate.h"
#include "App/SingleInstance.h"
#include "App/WindowGeometry.h"
#include "AppWorld.h"
#include "BackendProcess.h"
#include "EventWait.h"
#include "ManualClock.h"
#include "ManualTimerSource.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/AppConfig.h"
#include "Platform/LaunchAtLoginManager.h"
#include "Platform/Preferences.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "RoomMember.h"
#include "ScriptedServer.h"
#include "SkinWorld.h"
#include "TaskRunner.h"
#include "UI/MenuPopover/MenuPopover.h"
#include "UI/Settings/ActivityHistory.h"
#include "UI/Settings/SettingsPages.h"
#include "ViewHarness.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QPalette>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <gtest/gtest.h>

namespace {

// The settings window's pages as the application builds them, on a real store and backend.
class SettingsWorld : public AppWorld {
public:
    // pages is built after the AppWorld base and after the three hook fields, so every service it
    // is handed already exists. The probe reads keysReadable at each call, so a test can grant
    // access part way through; the other two hooks only count.
    explicit SettingsWorld(const QString& url, const QByteArray& key = "key")
        : AppWorld(url, key)
        , pages({tracker, clock, rewards, skins, realtime, names, launchAtLogin, opening(), "flumbozomps.com",
              {[this] { return keysReadable; }, [this] { ++explanations; }, [this] { ++restarts; }},
              [this](const QString& text) { copied = text; }, config.backendDescription()})
    {
    }

    // This is what the accessibility probe answers: false until a test sets it.
    bool keysReadable = false;
    int explanations = 0;
    int restarts = 0;
    SettingsPages pages;
};

// A cell without an id adds an empty string, so the list is always as long as the cell list.
QStringList idsOf(const QVariantList& cells)
{
    QStringList ids;
    for (const QVariant& cell : cells)
        ids.append(cell.toMap().value("id").toString());
    return ids;
}

}

TEST(SkinCollection, SectionsFollowTheListsAndOnlyOwnedSkinsArePicked)
{
    BackendProcess backend;
    SettingsWorld world(backend.url(), backend.anonKey());
    SkinCollection& skins = *world.pages.skins();
    // Before any catalogue: the shipped cat, everyone's, chosen while nothing else is.
    EXPECT_FALSE(skins.isEmpty());
    // With no catalogue loaded, the section still holds the shipped cat, owned and selected.
    ASSERT_EQ(idsOf(skins.cloudCells()), QStringList{"cat"});
    EXPECT_TRUE(skins.cloudCells().first().toMap().value("isOwned").toBool());
    EXPECT_TRUE(skins.cloudCells().first().toMap().value("isSelected").toBool());

    // run finishes the load before the sections are read again.
    run(world.skins.loadCloudSkins());
    const QList<Skin> cloud = world.skins.cloudSkins();
    ASSERT_GE(cloud.size(), 2);
    // There is one cell per cloud skin plus the cat, which leads the list.
    EXPECT_EQ(skins.cloudCells().size(), cloud.size() + 1);
    EXPECT_EQ(idsOf(skins.cloudCells()).first(), "cat"); // the shipped skin first
    EXPECT_TRUE(skins.builtInCells().isEmpty());
    EXPECT_TRUE(skins.customCells().isEmpty()); // only cloud skins: the other sections are absent

    // The player's own skin is offered; one registered to draw another player is not.
    QTemporaryDir own;
    // Registered without remote URLs, a skin counts as the player's own and gets a custom cell.
    // The second one, registered with remote URLs under a cloud skin's name, gets no custom cell
    // and leaves that cloud cell single.
    world.skins.registerCustomSkin("my_cat", own.path(), std::nullopt);
    world.skins.registerCustomSkin(
        cloud[1].name, own.path(), SkinRemoteURLs{"https://x/i.png", "https://x/l.png", "https://x/r.png", "https://x/b.png"});
    EXPECT_EQ(idsOf(skins.customCells()), QStringList{world.skins.getSkin("my_cat")->id});
    EXPECT_EQ(idsOf(skins.cloudCells()).count(cloud[1].id), 1);

    // A cloud skin not owned cannot be picked; an owned one can, without fetching anything.
    skins.select(cloud[0].id);
    EXPECT_FALSE(world.preferences.string("selectedSkin"));
    world.rewards.addOwnedSkin(cloud[0].id);
    // Storage GETs in the backend's log are counted before and after, to show that picking an
    // owned skin fetched nothing.
    const QByteArray before = backend.output();
    skins.select(cloud[0].id);
    EXPECT_EQ(world.preferences.string("selectedSkin"), cloud[0].name);
    // This is index 1 because the cat holds index 0.
    EXPECT_TRUE(skins.cloudCells()[1].toMap().value("isSelected").toBool());
    EXPECT_EQ(backend.output().count("GET /storage"), before.count("GET /storage"));
    skins.select("cat"); // and back to the cat
    EXPECT_EQ(world.preferences.string("selectedSkin"), "cat");
}

TEST(TodayProgress, TheStreakAndTodaysMultiplierShowOnlyWhenTheyCount)
{
    SettingsWorld world("http://127.0.0.1:9");
    TodayProgress& progress = *world.pages.progress();
    EXPECT_EQ(progress.streak(), "0");
    EXPECT_EQ(progress.streakMultiplier(), "");
    EXPECT_EQ(progress.multiplier(), ""); // 1.0: no Multiplier item
    // One keystroke on each of five days, with the clock moved a full day after each, then one
    // more on the sixth day. That makes a six-day streak, a 1.5x multiplier and a count of 1 for
    // today.
    for (int day = 0; day < 5; ++day) {
        world.tracker.recordKeystroke();
        world.clock.advance(24 * 3600);
    }
    world.tracker.recordKeystroke();
    EXPECT_EQ(progress.streak(), "6");
    EXPECT_EQ(progress.streakMultiplier(), "1.5x");
    EXPECT_EQ(progress.multiplier(), "1.5x");
    EXPECT_EQ(progress.keystrokes(), "1"); // today's only
}

TEST(MultiplayerPage, CodesOfFourJoinAndNamesAreKeptAsTyped)
{
    BackendProcess backend;
    SettingsWorld world(backend.url(), backend.anonKey());
    MultiplayerPage& page = *world.pages.multiplayer();
    RoomSession& room = *page.room();
    page.appear();
    const QString made = page.playerName();
    EXPECT_FALSE(made.isEmpty()); // a name is made and stored when the page shows
    // Only a four-character code can be joined; three and five characters are refused.
    for (const auto& [code, joinable] :
        std::initializer_list<std::pair<const char*, bool>>{{"ABC", false}, {"ABCD", true}, {"ABCDE", false}}) {
        room.setCodeInput(code);
        EXPECT_EQ(page.canJoin(), joinable) << code;
    }

    page.startEditingName();
    page.setPlayerName(""); // every keystroke is stored, an empty field too
    EXPECT_EQ(world.preferences.string(PlayerNameManager::playerNameKey), "");
    // The edit stops with the field empty. The name shown next is generated afresh rather than the
    // first one being restored.
    page.stopEditingName();
    const QString shown = page.displayName();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, made);
    EXPECT_EQ(world.preferences.string(PlayerNameManager::playerNameKey), shown); // reading it stored it

    room.setCodeInput("K7QX");
    // join marks the room busy at once, and a busy room cannot be joined again until the join
    // finishes.
    room.join();
    EXPECT_TRUE(room.isBusy());
    EXPECT_FALSE(page.canJoin());
    ASSERT_TRUE(waitUntil([&] { return room.isInRoom(); }, 10000));
    EXPECT_FALSE(room.isBusy());
    // A successful join clears the code field and keeps the code as the current room.
    EXPECT_EQ(room.codeInput(), "");
    EXPECT_EQ(room.currentRoomCode(), "K7QX");
    room.copyCode();
    EXPECT_EQ(world.copied, "K7QX");
    // The invite link wraps the code in the app's join scheme and goes through the same copy hook.
    room.copyInviteLink();
    EXPECT_EQ(world.copied, "wumpets://join/K7QX");
    // The local player appears once the room's presence arrives, which is polled for up to 10 s.
    ASSERT_TRUE(waitUntil([&] { return page.players().size() == 1; }, 10000));
    const QVariantMap me = page.players().first().toMap();
    EXPECT_TRUE(me.value("isLocal").toBool());
    EXPECT_EQ(me.value("name"), shown);
    // leave drops the room at once, without waiting on the backend.
    room.leave();
    EXPECT_FALSE(room.isInRoom());
}

TEST(MultiplayerPage, AFailedJoinOrCreateSaysWhy)
{
    // Nothing serves this address, so create fails on a refused connection, and the message names
    // the action that failed.
    SettingsWorld world("http://127.0.0.1:9");
    MultiplayerPage& page = *world.pages.multiplayer();
    RoomSession& room = *page.room();
    testing::internal::CaptureStdout();
    room.create();
    ASSERT_TRUE(waitUntil([&] { return !room.isBusy(); }, 15000));
    EXPECT_TRUE(page.errorMessage().startsWith("Failed to create room: ")) << page.errorMessage().toStdString();
    EXPECT_TRUE(page.errorMessage().contains("refused")) << page.errorMessage().toStdString();
    room.setCodeInput("AB12");
    room.join();
    EXPECT_EQ(page.errorMessage(), ""); // a new attempt clears the message
    ASSERT_TRUE(waitUntil([&] { return !room.isBusy(); }, 15000));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(page.errorMessage().startsWith("Failed to join room: ")) << page.errorMessage().toStdString();
    EXPECT_EQ(room.codeInput(), "AB12"); // kept to try again
}

TEST(GeneralPage, AccessGrantedMeanwhileOffersARestartOnce)
{
    SettingsWorld world("http://127.0.0.1:9");
    GeneralPage& page = *world.pages.general();
    page.appear();
    EXPECT_FALSE(page.accessibilityEnabled());
    // Without access, the check asks for the explanation once and starts polling the probe.
    page.checkAndRequestAccessibility();
    EXPECT_EQ(world.explanations, 1); // how to allow it
    world.keysReadable = true; // the user joined the input group meanwhile
    // The probe is read every 1000 ms. At 999 ms access is still off, and at 1000 it turns on;
    // because it turned on while the page waited, the restart alert shows.
    world.timers.advance(999);
    EXPECT_FALSE(page.accessibilityEnabled());
    world.timers.advance(1);
    EXPECT_TRUE(page.accessibilityEnabled());
    EXPECT_TRUE(page.showRestartAlert());
    page.dismissRestartAlert(); // "Later"
    // A second check, made while access is already on, does not explain again.
    page.checkAndRequestAccessibility();
    world.timers.advance(1000);
    EXPECT_FALSE(page.showRestartAlert()); // it was already allowed: nothing to restart for
    EXPECT_EQ(world.explanations, 1);
    page.restartApp();
    EXPECT_EQ(world.restarts, 1);

    // The page hands out the world's own launch-at-login manager.
    EXPECT_EQ(page.launchAtLogin(), &world.launchAtLogin);
    EXPECT_TRUE(GeneralPage::versionText().startsWith("Wumpets v"));
}

TEST(SettingsView, EachPageShowsItsParts)
{
    BackendProcess backend;
    SettingsWorld world(backend.url(), backend.anonKey());
    ViewHarness screen("Settings/SettingsView.qml", {{"pages", QVariant::fromValue(&world.pages)}}, QSize(480, 420));
    ASSERT_TRUE(screen.ready());
    EXPECT_TRUE(screen.control("Exclusive Skins"));
    EXPECT_TRUE(screen.control("Cat")); // the shipped cat, before any catalogue
    screen.shot("settings-character-empty");
    run(world.skins.loadCloudSkins());
    // One cloud skin is owned, so the others show as locked.
    world.rewards.addOwnedSkin(world.skins.cloudSkins().first().id);
    EXPECT_TRUE(screen.control("Skin Collection"));
    // There are no custom skins, so that section's header is absent.
    EXPECT_FALSE(screen.control("Your Creations"));
    EXPECT_TRUE(screen.control(world.skins.cloudSkins().at(1).displayName + " (locked)"));
    QQuickItem* redeem = screen.control("Redeem");
    ASSERT_TRUE(redeem);
    // Redeem starts disabled while the code is empty.
    EXPECT_FALSE(redeem->isEnabled());
    world.pages.rewards()->setBonkCode("   "); // only spaces: may be sent
    EXPECT_TRUE(redeem->isEnabled());
    screen.shot("settings-character");
    screen.wheel(QPointF(240, 300), -480);
    screen.shot("settings-character-scrolled");

    QQuickItem* rewardsTab = screen.control("Rewards");
    ASSERT_TRUE(rewardsTab);
    rewardsTab->forceActiveFocus();
    screen.key(Qt::Key_Return);
    // Sets the balance to exactly 2999, whatever it was before. Open stays disabled there; one
    // more point, making 3000, enables it, and opening spends all 3000, leaving 0.
    world.rewards.addPoints(2999 - world.rewards.playerState().pawPoints);
    QQuickItem* open = screen.control("Open");
    ASSERT_TRUE(open);
    EXPECT_FALSE(open->isEnabled());
    // At a 1.0x multiplier the Multiplier item is left out.
    EXPECT_FALSE(screen.control("Multiplier 1.0x"));
    EXPECT_TRUE(screen.control("Last 30 Days"));
    screen.shot("settings-rewards-2999");
    // Scrolls down to the chart for a picture, then back up by the same amount.
    screen.wheel(QPointF(240, 300), -240);
    screen.shot("settings-rewards-chart");
    screen.wheel(QPointF(240, 300), 240);
    world.rewards.addPoints(1);
    EXPECT_TRUE(open->isEnabled());
    open->forceActiveFocus();
    screen.key(Qt::Key_Return);
    ASSERT_TRUE(world.pages.purchase()->isOpening());
    EXPECT_EQ(world.rewards.playerState().pawPoints, 0);
    EXPECT_TRUE(screen.control("Loot Box"));
    screen.shot("settings-rewards-sheet");
    // The sheet is modal: keys and presses reach only the box.
    for (int i = 0; i < 6; ++i) {
        // Six Tabs never bring focus to the Multiplayer tab under the sheet.
        screen.key(Qt::Key_Tab);
        EXPECT_FALSE(screen.view.activeFocusItem() && screen.view.activeFocusItem()->property("title") == "Multiplayer");
    }
    screen.click(QPointF(240, 20)); // where the Multiplayer tab lies under the sheet
    EXPECT_TRUE(world.pages.purchase()->isOpening());
    EXPECT_TRUE(screen.control("Loot Box"));
    // Closing the box ends the opening, and with it the sheet.
    world.pages.purchase()->lootBox()->close();
    EXPECT_FALSE(world.pages.purchase()->isOpening());

    screen.control("Multiplayer")->forceActiveFocus();
    screen.key(Qt::Key_Return);
    EXPECT_TRUE(screen.control("Enter room code"));
    EXPECT_TRUE(screen.control("Generate random name"));
    screen.shot("settings-multiplayer");
    world.pages.multiplayer()->room()->setCodeInput("K7QX");
    world.pages.multiplayer()->room()->join();
    ASSERT_TRUE(waitUntil([&] { return world.pages.multiplayer()->room()->isInRoom(); }, 10000));
    EXPECT_TRUE(screen.control("Room code K7QX"));
    EXPECT_TRUE(screen.control("Copy"));
    ASSERT_TRUE(waitUntil([&] { return world.pages.multiplayer()->players().size() == 1; }, 10000));
    screen.shot("settings-multiplayer-room");

    screen.control("General")->forceActiveFocus();
    screen.key(Qt::Key_Return);
    EXPECT_TRUE(screen.control("Launch at Login"));
    EXPECT_TRUE(screen.control("Check Accessibility Permission"));
    EXPECT_TRUE(screen.control(world.config.backendDescription())); // which backend is in use
    screen.shot("settings-general");
    // A disk that refuses writes is told on the page, inside it, above the footer.
    Preferences& store = world.preferences;
    // The next write fails and its retry is put 60000 ms off. Posting writeProblemDidChange makes
    // the page reread the store's state.
    store.setRetryDelays({60000});
    store.failNextWrites(1);
    store.setBool("probe", true);
    world.notifications.post(Preferences::writeProblemDidChange);
    EXPECT_TRUE(screen.control(world.pages.general()->storeProblemText()));
    screen.shot("settings-general-store-problem");
    // A write that succeeds clears the problem, and the page's text becomes empty.
    store.setBool("probe", false);
    world.notifications.post(Preferences::writeProblemDidChange);
    EXPECT_EQ(world.pages.general()->storeProblemText(), QString());
    // A local backend that ends while the page is open: the line says so at once.
    const QString ended = "Backend: this computer's own, at http://127.0.0.1:1. It ended at 06:01: killed.";
    // The new description arrives with the notification and replaces the line without the page
    // being reopened.
    world.notifications.post(AppConfig::backendDidChange, {{"description", ended}});
    EXPECT_TRUE(screen.control(ended));
    // Access is granted during the check's 1000 ms poll, which brings up Restart Now; Return on it
    // calls the restart hook once.
    world.pages.general()->checkAndRequestAccessibility();
    world.keysReadable = true;
    world.timers.advance(1000);
    EXPECT_TRUE(screen.control("Restart Now"));
    screen.shot("settings-general-restart");
    screen.key(Qt::Key_Return);
    EXPECT_EQ(world.restarts, 1);
}

namespace {

// Builds a day as the tracker stores it, with its date as text, which the tests may leave
// malformed.
DailyStats stored(const char* date, qint64 keystrokes, qint64 clicks, qint64 points)
{
    DailyStats day;
    day.date = date;
    day.keystrokes = keystrokes;
    day.clicks = clicks;
    day.pointsEarned = points;
    return day;
}

}

TEST(ActivityHistory, ThirtyDaysWithGapsEndingTodayAndTheStreakMarked)
{
    // The window is the 30 days that end today. The day 30 back is dropped, as are a day after
    // today and one whose date cannot be read. A day's presses are its keystrokes plus its clicks:
    // 7 + 1 = 8 on the first day shown.
    const QDate today(2026, 12, 13);
    const QList<DailyStats> days{stored("2026-11-13", 5, 0, 5), // 30 days back: just outside
        stored("2026-11-14", 7, 1, 8), // the first day shown
        stored("2026-12-01", 100, 20, 150), stored("2026-12-11", 10, 2, 12), stored("2026-12-12", 30, 5, 40), stored("2026-12-13", 3, 0, 3),
        stored("2026-12-14", 9, 9, 9), // ahead of this zone's today: not shown
        stored("not a day", 1, 1, 1)};
    // With a streak of 3 whose last day is today, the three days ending today are marked.
    const QList<ActivityHistory::Day> series = ActivityHistory::series(days, today, 3, "2026-12-13");
    ASSERT_EQ(series.size(), 30);
    EXPECT_EQ(series.first().date, QDate(2026, 11, 14));
    EXPECT_EQ(series.first().presses(), 8);
    EXPECT_EQ(series.last().date, today);
    EXPECT_TRUE(series.last().isToday);
    EXPECT_EQ(series.last().keystrokes, 3);
    // Index 29 - n is the day n days before today, so index 17 is twelve days back.
    EXPECT_EQ(series[29 - 12].points, 150); // Dec 1
    EXPECT_EQ(series[29 - 3].presses(), 0); // Dec 10: a gap shows as an empty day
    QStringList streak;
    for (const ActivityHistory::Day& day : series) {
        if (day.inStreak)
            streak << day.date.toString(Qt::ISODate);
    }
    EXPECT_EQ(streak, (QStringList{"2026-12-11", "2026-12-12", "2026-12-13"}));
    // A streak whose last day is two days back is broken: nothing is marked.
    for (const ActivityHistory::Day& day : ActivityHistory::series(days, today.addDays(2), 3, "2026-12-13"))
        EXPECT_FALSE(day.inStreak);
}

TEST(ActivityHistory, FiguresTodaysBarAMidnightAndAnotherTimeZone)
{
    SettingsWorld world("http://127.0.0.1:9");
    ActivityHistory& history = *world.pages.history();
    EXPECT_EQ(history.total(), "0");
    EXPECT_EQ(history.bestDay(), "-");
    EXPECT_EQ(history.averagePerActiveDay(), "-");
    QList<int> changedRows;
    // Records every row each dataChanged covers, so the check sees both which bars changed and how
    // often.
    QObject::connect(&history, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        for (int row = from.row(); row <= to.row(); ++row)
            changedRows << row;
    });
    int resets = 0;
    QObject::connect(&history, &QAbstractItemModel::modelReset, [&] { ++resets; });

    // 1500 keystrokes and one click give 1501 single-row changes, all on row 29, the last bar.
    for (int i = 0; i < 1500; ++i)
        world.tracker.recordKeystroke();
    world.tracker.recordClick();
    EXPECT_EQ(changedRows, QList<int>(1501, 29)); // only today's bar, once per press
    EXPECT_EQ(history.days().last().presses(), 1501);

    // Midnight while the chart is open: yesterday moves one bar to the left.
    world.clock.advance(24 * 3600);
    // Refreshing after the day has moved resets the whole model once. That shifts yesterday's 1501
    // to row 28 and leaves today's bar empty.
    history.refresh();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(history.days()[28].presses(), 1501);
    EXPECT_EQ(history.days()[29].presses(), 0);
    for (int i = 0; i < 499; ++i)
        world.tracker.recordKeystroke();
    // There are two active days, with 1501 and 499: the total is 2,000, the best day is the first,
    // and the average over active days only is 2000 / 2 = 1,000.
    EXPECT_EQ(history.total(), "2,000");
    EXPECT_EQ(history.bestDay(), "1,501 on Dec 13");
    EXPECT_EQ(history.averagePerActiveDay(), "1,000");

    // The same days seen from a time zone where it is still the day before.
    ManualClock west(QDateTime(QDate(2026, 12, 13), QTime(20, 0), QTimeZone(-10 * 3600)));
    ActivityHistory elsewhere(world.tracker, west);
    EXPECT_EQ(elsewhere.days().last().date, QDate(2026, 12, 13));
    EXPECT_EQ(elsewhere.days().last().presses(), 1501);
    EXPECT_EQ(elsewhere.rowCount(), 30);
}

TEST(ActivityChart, ShowsAMonthWithABrokenStreak)
{
    SettingsWorld world("http://127.0.0.1:9");
    // Ten active days, two quiet ones, then four days in a row up to today.
    const QDateTime start = world.clock.now().toDateTime();
    // The clock goes back 16 days and is stepped forward a day at a time, with no step after the
    // last day, so it ends where it started. Days 10 to 12 get nothing, and days 13 to 16 make the
    // four-day run ending today. Keystrokes vary by day: day 3 gives 20 + 13 * (21 % 11) = 150.
    world.clock.set(start.addDays(-16));
    for (int day = 0; day <= 16; ++day) {
        if (day < 10 || day >= 13) {
            for (int i = 0; i < 20 + 13 * ((day * 7) % 11); ++i)
                world.tracker.recordKeystroke();
            for (int i = 0; i < 5 + day % 4; ++i)
                world.tracker.recordClick();
        }
        if (day < 16)
            world.clock.advance(24 * 3600);
    }
    // refresh picks up the days just recorded before the chart is shown.
    world.pages.history()->refresh();
    ViewHarness screen("Settings/ActivityChart.qml", {{"history", QVariant::fromValue(world.pages.history())}}, QSize(420, 110));
    ASSERT_TRUE(screen.ready());
    // A bar's accessible name is its date in English, in the form ddd, MMM d.
    QQuickItem* today = screen.control(QLocale(QLocale::English).toString(start.date(), "ddd, MMM d"));
    ASSERT_TRUE(today);
    EXPECT_TRUE(
        QQmlProperty(today, "Accessible.description", qmlContext(today)).read().toString().contains("(today), part of the current streak"));
    // Five days back is day 11, one of the quiet days.
    QQuickItem* quiet = screen.control(QLocale(QLocale::English).toString(start.date().addDays(-5), "ddd, MMM d"));
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(QQmlProperty(quiet, "Accessible.description", qmlContext(quiet)).read().toString().endsWith(": no activity"));
    today->forceActiveFocus(); // a focused bar tells its figures, as a hovered one does
    screen.shot("activity-chart");
}

namespace {

// The settings window on its Multiplayer page, in the room of that code on a backend of its own.
struct RoomPageTest {
    // backend, world and screen are built in declaration order before this body runs. If the view
    // failed to load, the join is skipped and inRoom then fails its wait.
    explicit RoomPageTest(const QString& code)
    {
        if (!screen.ready())
            return;
        // Opens the Multiplayer tab with Return, as a user would, before joining.
        screen.control("Multiplayer")->forceActiveFocus();
        screen.key(Qt::Key_Return);
        world.pages.multiplayer()->room()->setCodeInput(code);
        world.pages.multiplayer()->room()->join();
    }
    bool inRoom()
    {
        return waitUntil([&] { return world.pages.multiplayer()->room()->isInRoom(); }, 10000);
    }

    BackendProcess backend;
    SettingsWorld world{backend.url(), backend.anonKey()};
    ViewHarness screen{"Settings/SettingsView.qml", {{"pages", QVariant::fromValue(&world.pages)}}, QSize(480, 420)};
};

}

TEST(SettingsView, OtherPlayersNamesAreShownAsWrittenAndFetchNothing)
{
    ScriptedServer images;
    // This image server is hit only if the img tag in the name is ever loaded.
    images.on("/p.png", {200, QByteArray(64, 'x'), "image/png"});
    const QString name = "<b>Evil</b><img src=\"" + images.url() + "/p.png\">";
    RoomPageTest page("AB12");
    ASSERT_TRUE(page.inRoom());
    BackendProcess& backend = page.backend;
    SettingsWorld& world = page.world;
    ViewHarness& screen = page.screen;
    // A second member joins the same room under the marked-up name.
    RoomMember evil(backend.url(), backend.anonKey(), name);
    ASSERT_TRUE(run(evil.manager.joinRoom("AB12")).ok());
    ASSERT_TRUE(waitUntil([&] { return world.pages.multiplayer()->players().size() == 2; }, 10000));
    EXPECT_TRUE(screen.control(name + ", cat")); // the row, under the name exactly as sent
    screen.shot("settings-multiplayer-markup-name");
    giveTimeForWhatMustNotHappen(150); // a fetch of the address in the name
    EXPECT_EQ(images.hits("/p.png"), 0);
}

TEST(SettingsView, LeaveRoomStaysOnThePageInACrowdedRoom)
{
    RoomPageTest page("CRWD");
    ASSERT_TRUE(page.inRoom());
    BackendProcess& backend = page.backend;
    SettingsWorld& world = page.world;
    ViewHarness& screen = page.screen;
    // Seven more members make eight players in all.
    std::vector<std::unique_ptr<RoomMember>> others;
    for (int i = 0; i < 7; ++i) {
        others.push_back(std::make_unique<RoomMember>(backend.url(), backend.anonKey(), QStringLiteral("Member %1").arg(i)));
        ASSERT_TRUE(run(others.back()->manager.joinRoom("CRWD")).ok());
    }
    ASSERT_TRUE(waitUntil([&] { return world.pages.multiplayer()->players().size() == 8; }, 10000));
    // Waits one frame so the list's layout is settled before the button's place is measured.
    screen.nextFrame();
    QQuickItem* leave = screen.control("Leave Room");
    ASSERT_TRUE(leave);
    // The button's rectangle in window coordinates must lie inside the 420 px height.
    const QRectF shown = leave->mapRectToScene(QRectF(0, 0, leave->width(), leave->height()));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), 420);
    screen.shot("settings-multiplayer-crowded");
}

TEST(SettingsView, AThousandSkinCatalogueMakesOnlyTheCardsInView)
{
    ScriptedServer server;
    // A thousand common skins, from s0 to s999.
    QList<std::tuple<QString, QString, bool>> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({QStringLiteral("s%1").arg(i), "common", true});
    server.on("/rest/v1/skins", {200, catalogueJson(rows, server.url()), "application/json", 0, {}});
    SettingsWorld world(server.url());
    ViewHarness screen("Settings/SettingsView.qml", {{"pages", QVariant::fromValue(&world.pages)}}, QSize(480, 420));
    ASSERT_TRUE(screen.ready());
    run(world.skins.loadCloudSkins());
    // Counts items whose class name begins with SkinCard anywhere in the tree, so only cards
    // actually made are counted.
    const std::function<int(QQuickItem*)> cardsUnder = [&](QQuickItem* item) {
        int count = QByteArray(item->metaObject()->className()).startsWith("SkinCard") ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            count += cardsUnder(child);
        return count;
    };
    const auto cards = [&] { return cardsUnder(screen.view.rootObject()); };
    ASSERT_TRUE(screen.control("Skin s0 (locked)"));
    EXPECT_GT(cards(), 0);
    // Fewer than 60 made out of 1000 shows that the grid builds only the cards near the view.
    EXPECT_LT(cards(), 60);

    // Straight to the end: the last one is there, and the ones passed over were never made.
    QObject* flick = nullptr; // the tallest page: the character page
    for (QObject* object : screen.view.rootObject()->findChildren<QObject*>())
        if (object->inherits("QQuickFlickable")
            && (!flick || object->property("contentHeight").toDouble() > flick->property("contentHeight").toDouble()))
            flick = object;
    ASSERT_TRUE(flick);
    // The grid grows a chunk per turn of the loop; once all thousand are in, one jump to the end.
    const auto grown = [&] {
        for (QObject* object : screen.view.rootObject()->findChildren<QObject*>())
            if (QByteArray(object->metaObject()->className()).startsWith("GrowingModel") && object->property("count").toInt() > 1000)
                return true; // the thousand and the shipped cat
        return false;
    };
    // A count above 1000 means the thousand cloud skins and the cat are all in the model.
    ASSERT_TRUE(waitUntil(grown, 10000));
    ASSERT_TRUE(screen.nextFrame());
    // contentHeight - height is the largest contentY, the very end of the page.
    QQmlProperty::write(flick, "contentY", flick->property("contentHeight").toDouble() - flick->property("height").toDouble());
    EXPECT_TRUE(screen.control("Skin s999 (locked)"));
    // Still under 120 after the jump, so the cards passed over were not made on the way.
    EXPECT_LT(cards(), 120);
    screen.shot("settings-character-thousand");
}

TEST(SettingsView, FollowsADarkPalette)
{
    BackendProcess backend;
    SettingsWorld world(backend.url(), backend.anonKey());
    for (int i = 0; i < 40; ++i)
        world.tracker.recordKeystroke();
    // The application palette is global, so the light one is kept and put back once the view is
    // gone.
    const QPalette light = QGuiApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Button, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Highlight, QColor(0x0A, 0x84, 0xFF));
    QGuiApplication::setPalette(dark);
    {
        ViewHarness screen("Settings/SettingsView.qml", {{"pages", QVariant::fromValue(&world.pages)}}, QSize(480, 420));
        ASSERT_TRUE(screen.ready());
        screen.control("Rewards")->forceActiveFocus();
        screen.key(Qt::Key_Return);
        screen.wheel(QPointF(240, 300), -240);
        screen.shot("settings-rewards-dark");
        // The page is drawn on the dark window colour, not the light one.
        const QImage shot = screen.view.grabWindow();
        // A pixel 5 px in from the bottom-left corner must be dark, with a lightness under 0.3.
        EXPECT_LT(QColor(shot.pixel(5, shot.height() - 5)).lightnessF(), 0.3);
    }
    QGuiApplication::setPalette(light);
}
