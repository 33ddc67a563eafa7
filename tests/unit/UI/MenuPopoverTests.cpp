/*
 * Checks the tray popover from its pure helpers up to its QML view. The number, streak and version
 * helpers and WindowGeometry::popoverRect are called directly against tables of inputs and
 * expected results. The view test builds a MenuPopover whose three commands only record their
 * names, loads MenuPopoverView.qml in a ViewHarness and drives it with focus and key events, so
 * the recorded list shows which command each button and shortcut ran.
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

// The tray's popover: its figures, where it opens, its commands and keys.
TEST(MenuPopover, FiguresAndTitleFollowTheirRules)
{
    // The popover keeps one decimal through the thousands while the title drops it from ten
    // thousand up, so 12345 is "12.3K" in one and " 12K" in the other. Rounding never carries into
    // the next unit, so 999999 stays "1000.0K".
    const struct {
        qint64 n;
        const char* popover;
        const char* title;
    } cases[] = {{999, "999", " 999"}, {1000, "1.0K", " 1.0K"}, {2345, "2.3K", " 2.3K"}, {12345, "12.3K", " 12K"},
        {999999, "1000.0K", " 1000K"}, {1000000, "1.0M", " 1.0M"}, {2500000, "2.5M", " 2.5M"}};
    for (const auto& c : cases) {
        EXPECT_EQ(MenuPopover::formatNumber(c.n), c.popover) << c.n;
        EXPECT_EQ(TrayItem::title(c.n), c.title) << c.n;
    }
    // There is no text below a two-day streak. From 2 to 4 days it climbs by 0.1, then jumps to
    // 1.5x at 5 and stays there.
    const struct {
        qint64 streak;
        const char* multiplier;
    } streaks[] = {{0, ""}, {1, ""}, {2, "1.1x"}, {3, "1.2x"}, {4, "1.3x"}, {5, "1.5x"}, {40, "1.5x"}};
    for (const auto& s : streaks)
        EXPECT_EQ(MenuPopover::streakMultiplierText(s.streak), s.multiplier) << s.streak;

    // The version is global to the process, so it is put back for the tests that run after this
    // one.
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("");
    EXPECT_EQ(MenuPopover::versionText(), "v?");
    QCoreApplication::setApplicationVersion(version);
}

TEST(MenuPopover, SitsAtTheIconOrThePointerInsideTheScreen)
{
    // The popover opens 4 px below the anchor, or above it when it would not fit below, and is
    // clamped into the screen. The right-hand icon gives x = 1280 - 280 = 1000, the bottom panel
    // gives y = 776 - 4 - 390 = 382, and the pointer at x 3 is clamped to 0.
    const QRect screen(0, 0, 1280, 800);
    const QSize size(280, 390);
    const struct {
        const char* where;
        QRect anchor;
        QPoint topLeft;
    } cases[] = {
        {"icon in a top panel, right", QRect(1256, 0, 24, 24), QPoint(1000, 28)},
        {"icon in a top panel, left", QRect(0, 0, 24, 24), QPoint(0, 28)},
        {"icon in a bottom panel, middle", QRect(629, 776, 24, 24), QPoint(500, 776 - 4 - 390)},
        {"pointer near the bottom right", QRect(QPoint(1270, 790), QSize(0, 0)), QPoint(1000, 790 - 4 - 390)},
        {"pointer near the top left", QRect(QPoint(3, 5), QSize(0, 0)), QPoint(0, 5 + 4)},
        {"pointer in the middle of the left edge", QRect(QPoint(0, 399), QSize(0, 0)), QPoint(0, 399 + 4)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowGeometry::popoverRect(c.anchor, size, screen), QRect(c.topLeft, size)) << c.where;
    // Taller than the screen: its top stays on it.
    EXPECT_EQ(WindowGeometry::popoverRect(QRect(10, 10, 0, 0), QSize(280, 900), screen).top(), 0);
}

TEST(MenuPopoverView, ShowsTheFiguresAndRunsEachCommand)
{
    AppWorld world("http://127.0.0.1:9");
    world.rewards.addPoints(1234567);
    QStringList ran;
    // Each command only appends its name, so ran ends up as the order in which the view called
    // them.
    MenuPopover popover(world.tracker, world.rewards, {[&] { ran << "showHide"; }, [&] { ran << "settings"; }, [&] { ran << "quit"; }});
    ViewHarness screen("MenuPopover/MenuPopoverView.qml", {{"popover", QVariant::fromValue(&popover)}}, QSize(280, 390));
    ASSERT_TRUE(screen.ready());
    EXPECT_TRUE(screen.control("Paw Points 1234567")); // in full, however large
    EXPECT_TRUE(screen.control("Streak 0d"));
    screen.shot("popover");
    for (const char* command : {"Show/Hide Flumbo", "Settings", "Quit Flumbo Zomps"}) {
        QQuickItem* button = screen.control(command);
        ASSERT_TRUE(button) << command;
        // Focus then Return activates each button as the keyboard would; the loop's order must
        // match the list checked after it.
        button->forceActiveFocus();
        screen.key(Qt::Key_Return);
    }
    EXPECT_EQ(ran, (QStringList{"showHide", "settings", "quit"}));
    // Ctrl+Q is sent with focus on the root, away from every button, and must add a fourth entry,
    // "quit".
    screen.view.rootObject()->forceActiveFocus();
    QKeyEvent ctrlQ(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::sendEvent(&screen.view, &ctrlQ);
    EXPECT_EQ(ran.size(), 4); // its shortcuts work while it is open
    EXPECT_EQ(ran.last(), "quit");
}
