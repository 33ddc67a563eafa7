/*
 * Exercises the window and input layer: the pure geometry of WindowGeometry and ScreenCoordinates,
 * an AppDelegate driven through handleGlobalEvent and notifications, and RemoteCharacterScene's
 * hat downloads. The geometry works in bottom-left coordinates with y growing upwards, and
 * converts to and from Qt's top-left ones. The DelegateTest fixture builds the delegate over real
 * preferences, rewards and tracking objects. Results that land later on the event loop are awaited
 * with waitUntil, while giveTimeForWhatMustNotHappen leaves room for something that must stay
 * absent. Log output is captured from standard output and searched for exact lines.
 */
#include "App/AppDelegate.h"
#include "App/FloatingWindow.h"
#include "App/PopupWindow.h"
#include "App/RemotePlayerWindows.h"
#include "App/ResizeHandleView.h"
#include "App/ScreenCoordinates.h"
#include "App/WindowGeometry.h"
#include "Character/RemoteCharacterScene.h"
#include "EventWait.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/LaunchAtLoginManager.h"
#include "Platform/Preferences.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "ScriptedServer.h"
#include "SkinWorld.h"
#include "UI/Popup/CharacterPopup.h"
#include "UI/Settings/SettingsPages.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QQuickItem>
#include <QSystemTrayIcon>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

// Arguments are the stored size, x and y. A size of 0 gives the default 200, and an unset x or y
// puts the window 50 points in from the visible frame's right and bottom: x = 1280 - 200 - 50 =
// 1030 and y = 40 + 50 = 90, since y counts up from the bottom.
TEST(WindowGeometry, FirstLaunchSitsFiftyPointsInFromTheBottomRight)
{
    const QRectF visible(0, 40, 1280, 760);
    EXPECT_EQ(WindowGeometry::initialFrame(0, 0, 0, visible), QRectF(1280 - 200 - 50, 40 + 50, 200, 200));
    // With no visible frame, a 1920-wide area at the origin is assumed, giving x = 1920 - 200 - 50
    // = 1670 and y = 50; the negative size -3 also falls back to 200.
    EXPECT_EQ(WindowGeometry::initialFrame(-3, 0, 0, std::nullopt), QRectF(1920 - 250, 50, 200, 200));
    // Stored values are used as they are, except an exact 0, which means "not set".
    EXPECT_EQ(WindowGeometry::initialFrame(300, -500, 7, visible), QRectF(-500, 7, 300, 300));
    // Only x is 0 here, so only x is derived (1280 - 300 - 50 = 930), while the stored size 300
    // and y 7 are kept.
    EXPECT_EQ(WindowGeometry::initialFrame(300, 0, 7, visible).x(), 1280 - 300 - 50);
}

TEST(WindowGeometry, TheGripResizesAroundTheTopLeftCornerWithinLimits)
{
    // The grip sits at the window's bottom-right, which in these bottom-left coordinates is (300,
    // 100) for this frame.
    const QRectF start(100, 100, 200, 200);
    const QPointF press(300, 100);
    // Rightward movement grows the side and upward movement shrinks it. The new 220-point side
    // pulls the origin y down from 100 to 80, so y + height stays at 300.
    const QRectF grown = WindowGeometry::resized(start, press, press + QPointF(60, 20));
    EXPECT_EQ(grown, QRectF(100, 80, 220, 220)); // (60 - 20) / 2 = 20 more
    EXPECT_EQ(grown.y() + grown.height(), start.y() + start.height()); // the top edge stays
    // A growth of (2000 + 2000) / 2 is clamped to the 400-point maximum, and the opposite drag on
    // the next line to the 100-point minimum.
    EXPECT_EQ(WindowGeometry::resized(start, press, press + QPointF(2000, -2000)).width(), 400);
    EXPECT_EQ(WindowGeometry::resized(start, press, press + QPointF(-2000, 2000)).width(), 100);
    // Mirroring to Qt's coordinates and back is exact.
    EXPECT_EQ(ScreenCoordinates::fromQt(ScreenCoordinates::toQt(grown, 800), 800), grown);
    // toQt flips y around the screen height, 800 - 20 - 100 = 680, and leaves x and the size
    // unchanged.
    EXPECT_EQ(ScreenCoordinates::toQt(QRectF(10, 20, 100, 100), 800), QRectF(10, 680, 100, 100));
}

TEST(WindowGeometry, ThePopupOpensBesideTheCharacterInsideTheScreen)
{
    // Bottom-left coordinates: y grows upwards; the visible frame leaves a 40-point panel below.
    const QRectF visible(0, 40, 1280, 760);
    // Each case expects a 300 x 420 popup. It goes 10 points left of the character when that fits,
    // otherwise 10 points to its right. It is centred vertically on the character (400 - 210 = 190
    // in the first case) and kept 10 points inside the visible frame.
    const struct {
        const char* where;
        QRectF character;
        QRectF popup;
    } cases[] = {
        {"room on the left", QRectF(1030, 300, 200, 200), QRectF(1030 - 310, 400 - 210, 300, 420)},
        {"at the left edge", QRectF(100, 300, 200, 200), QRectF(310, 190, 300, 420)},
        {"low: pushed up", QRectF(1030, 50, 200, 200), QRectF(720, 50, 300, 420)},
        {"high: pushed down", QRectF(1030, 700, 100, 100), QRectF(720, 800 - 420 - 10, 300, 420)},
    };
    // In the high case, a centred popup would span 540 to 960, past the visible top at 40 + 760 =
    // 800, so it is moved down to 800 - 420 - 10 = 370; in the low case it is lifted to 40 + 10 =
    // 50.
    for (const auto& c : cases)
        EXPECT_EQ(WindowGeometry::popupFrame(c.character, visible), c.popup) << c.where;
}

TEST(WindowGeometry, EveryWindowGoesOntoAScreenItCanBeSeenOn)
{
    // Bottom-left coordinates (y grows upwards), mirrored around the primary screen's bottom.
    const QList<QRectF> one{QRectF(0, 40, 1280, 760)};
    // The second screen spans x 1280 to 3200 and y -280 to 800, so it reaches below the first
    // one's bottom at 0.
    const QList<QRectF> sideBySide{QRectF(0, 0, 1280, 800), QRectF(1280, -280, 1920, 1080)};
    // The upper screen spans y 800 to 1824, so a frame at y 1900 is brought down until its top is
    // at 1824, giving y = 1624.
    const QList<QRectF> stacked{QRectF(0, 0, 1280, 800), QRectF(0, 800, 1280, 1024)};
    // The left screen spans x -1280 to 0 and y 100 to 1124, so placed frames can have negative x.
    const QList<QRectF> negativeOrigin{QRectF(0, 0, 1920, 1080), QRectF(-1280, 100, 1280, 1024)};
    // A 2x screen of 2560 x 1440 pixels is 1280 x 720 points; the next one starts at its pixel edge.
    const QList<QRectF> mixedScales{QRectF(0, 0, 1280, 720), QRectF(2560, -360, 1920, 1080)};
    // Each case gives the screens, a stored frame and where onScreen must put it. For (-100, 50)
    // on negativeOrigin, the right screen holds 100 x 200 of the frame and the left one only 100 x
    // 150, so it goes onto the right screen at x 0.
    const struct {
        const char* where;
        QList<QRectF> screens;
        QRectF frame;
        QRectF placed;
    } cases[] = {
        {"one: on it, stays", one, QRectF(1030, 90, 200, 200), QRectF(1030, 90, 200, 200)},
        {"one: the laptop alone after the external monitor", one, QRectF(3000, 1400, 200, 200), QRectF(1080, 600, 200, 200)},
        {"one: below its bottom left", one, QRectF(-500, -900, 200, 200), QRectF(0, 40, 200, 200)},
        {"one: half off the left edge", one, QRectF(-100, 300, 200, 200), QRectF(0, 300, 200, 200)},
        {"side by side: wholly on the second, stays", sideBySide, QRectF(2900, -200, 200, 200), QRectF(2900, -200, 200, 200)},
        {"side by side: across both, onto the one with more of it", sideBySide, QRectF(1200, 300, 200, 200), QRectF(1280, 300, 200, 200)},
        {"side by side: below the smaller one, onto the larger", sideBySide, QRectF(1100, -250, 200, 200), QRectF(1280, -250, 200, 200)},
        {"one above the other: past the top", stacked, QRectF(100, 1900, 200, 200), QRectF(100, 1624, 200, 200)},
        {"negative origin: left of the left screen", negativeOrigin, QRectF(-2000, 500, 200, 200), QRectF(-1280, 500, 200, 200)},
        {"negative origin: below the left screen, more of it on the right one", negativeOrigin, QRectF(-100, 50, 200, 200),
            QRectF(0, 50, 200, 200)},
        {"mixed scales: in the gap, nearer the 2x screen", mixedScales, QRectF(1800, 300, 200, 200), QRectF(1080, 300, 200, 200)},
        {"mixed scales: in the gap, nearer the other", mixedScales, QRectF(2200, 300, 200, 200), QRectF(2560, 300, 200, 200)},
        {"a screen removed: from where it was to the one left", QList<QRectF>{QRectF(0, 0, 1280, 800)}, QRectF(2000, -100, 200, 200),
            QRectF(1080, 0, 200, 200)},
        {"larger than the screen: its top-left corner on it", QList<QRectF>{QRectF(0, 0, 800, 300)}, QRectF(900, 100, 400, 400),
            QRectF(400, -100, 400, 400)},
        {"no screen at all: as it is", QList<QRectF>{}, QRectF(3000, 1400, 200, 200), QRectF(3000, 1400, 200, 200)},
    };
    // In the side-by-side crossing case, the frame from x 1200 to 1400 has 80 points on the first
    // screen and 120 on the second, so it is pushed to the second screen's left edge, 1280. In the
    // mixed-scales gap it goes to whichever screen is nearer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QRectF placed = WindowGeometry::onScreen(c.frame, c.screens);
        EXPECT_EQ(placed, c.placed);
        // The checks below need a screen to check against, so the empty list stops here.
        if (c.screens.isEmpty())
            continue;
        // The popup and the room's characters go on the character's own screen.
        const QRectF screen = *WindowGeometry::screenOf(placed, c.screens);
        // A frame taller than its screen cannot be contained. The 400-point frame on the 300-point
        // screen keeps only its top-left corner on it, at y = 300 - 400 = -100.
        EXPECT_TRUE(screen.contains(placed) || placed.height() > screen.height());
        // Popup and member slots are checked only on screens of at least 800 x 500, which leaves
        // out the 800 x 300 case.
        if (screen.width() >= 800 && screen.height() >= 500) {
            EXPECT_TRUE(screen.contains(WindowGeometry::popupFrame(placed, screen)));
            // Index 0, with the placed character as the only taken frame, asks for the first
            // member's slot on that screen.
            const std::optional<QRectF> member = WindowGeometry::remoteWindowSlot(placed, 200, 0, screen, {placed});
            ASSERT_TRUE(member);
            EXPECT_TRUE(screen.contains(*member));
        }
    }
}

namespace {

// The application's objects on a real store, with a character window drawn off screen.
class DelegateTest : public testing::Test {
protected:
    // Runs before each delegate test. The members below are already built in declaration order,
    // and the delegate is then made from references to them.
    void SetUp() override
    {
        // A player past the first run: the normal start.
        rewards.markFreeLootBoxClaimed();
        delegate = std::make_unique<AppDelegate>(
            AppDelegate::Services{tracker, rewards, *world.skins, realtime, world.store.preferences(), world.notifications,
                resources.path(), lootBoxes, *world.cloud, world.http, names, launchAtLogin, SecureRandom::shared(), world.config});
        // Creates the character window and scene that state(), the mask checks and the window
        // tests reach through delegate. Tests call applicationDidFinishLaunching themselves only
        // where they need it.
        delegate->setupCharacterWindow();
    }

    // Hands one input event straight to handleGlobalEvent. Key events carry no position; mouse
    // presses carry a screen point, which decides whether the press landed on one of our windows.
    void press(InputEvent::Kind kind, std::optional<QPoint> where = std::nullopt) { delegate->handleGlobalEvent({kind, where}); }
    // The local character's current animation, compared against in the key and click tests.
    CharacterSprite::AnimationState state() const { return delegate->characterScene()->characterSprite()->currentState(); }
    // A skin of four opaque frames of side x side pixels, chosen after launch as a player would.
    void chooseSolidSkin(const QString& name, int side)
    {
        // Writes the four frame names every custom skin in these tests uses, each a single blue
        // fill.
        for (const char* file : {"idle.png", "tap_left.png", "tap_right.png", "tap_both.png"}) {
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            image.save(skinFolder.filePath(file), "PNG");
        }
        world.skins->registerCustomSkin(name, skinFolder.path(), std::nullopt);
        delegate->applicationDidFinishLaunching(); // also follows "SkinDidChange"
        // Posted only after the launch call, which is what starts following this notification;
        // posted earlier, nothing would apply the skin.
        world.notifications.post("SkinDidChange", {{"skin", name}});
    }

    // The world, the client and the reward objects share one backend address and key. The world
    // also supplies the store, clock, notifications, HTTP and skins used below.
    SkinWorld world{"http://127.0.0.1:9", "key"};
    QTemporaryDir resources;
    QTemporaryDir skinFolder;
    // Members are built in declaration order, so world must come before these objects, which take
    // its preferences, clock and HTTP.
    RewardManager rewards{world.store.preferences(), world.clock, SecureRandom::shared(), world.http, QString()};
    ActivityTracker tracker{world.store.preferences(), world.clock};
    RealtimeClient client{"http://127.0.0.1:9", "key"};
    PlayerNameManager names{world.store.preferences(), SecureRandom::shared()};
    // realtime takes client and names, so both are declared above it.
    RealtimeManager realtime{client, world.store.preferences(), world.launchSkinManager(), names, SecureRandom::shared()};
    LootBoxService lootBoxes{*world.cloud, SecureRandom::shared(), world.clock};
    QTemporaryDir autostart;
    LaunchAtLoginManager launchAtLogin{autostart.path(), QStringLiteral("/usr/bin/wumpets")};
    // Declared last, so it is destroyed first, before the services it holds references to.
    std::unique_ptr<AppDelegate> delegate;
};

using State = CharacterSprite::AnimationState;
using Kind = InputEvent::Kind;

}

TEST_F(DelegateTest, KeysAlternatePawsAndClicksStrikeWithBothWithoutTouchingTheAlternation)
{
    press(Kind::keyDown);
    EXPECT_EQ(state(), State::tapLeft); // at once, before anything is counted
    EXPECT_EQ(tracker.totalKeystrokes(), 0);
    // A click strikes with both paws but does not advance the key alternation, so the next key
    // still gives the right paw.
    press(Kind::rightMouseDown, QPoint(1, 1));
    EXPECT_EQ(state(), State::tapBoth);
    press(Kind::keyDown);
    EXPECT_EQ(state(), State::tapRight);
    // After a second click, the third key returns to the left paw: left, right, left across the
    // three keys.
    press(Kind::leftMouseDown, QPoint(2, 2));
    press(Kind::keyDown);
    EXPECT_EQ(state(), State::tapLeft);

    // Each event counts once, and the challenges count events, not running totals.
    ASSERT_TRUE(waitUntil([&] { return tracker.totalKeystrokes() == 3 && tracker.totalClicks() == 2; }));
    // Each of the five events gives one paw point, 3 keys + 2 clicks = 5. Feeding running totals
    // to the key challenge would have given 1 + 2 + 3 = 6 instead of 3.
    EXPECT_EQ(rewards.playerState().pawPoints, 5);
    EXPECT_EQ(rewards.dailyChallenges()[0].currentProgress, 3);
    EXPECT_EQ(rewards.dailyChallenges()[1].currentProgress, 2);
}

TEST_F(DelegateTest, PressesTheDiskRefusesAreKeptToldAndStoredWhenItTakesThemAgain)
{
    Preferences& store = world.store.preferences();
    // With the single retry a minute away, no timed retry can run while the test does.
    store.setRetryDelays({60000}); // the next press is what stores them here
    int told = 0;
    world.notifications.observe(Preferences::writeProblemDidChange, &world.notifications, [&](const QVariantMap&) { ++told; });
    // Two failures, one for each press. The counter then shows the problem is announced once when
    // it starts, not once per failed write.
    store.failNextWrites(2); // each press's first write
    press(Kind::keyDown);
    press(Kind::keyDown);
    ASSERT_TRUE(waitUntil([&] { return tracker.totalKeystrokes() == 2; }));
    EXPECT_TRUE(store.writeProblem());
    EXPECT_EQ(told, 1);
    // The store keeps the latest data in memory, so both keystrokes read back although neither
    // write reached the disk.
    EXPECT_EQ(store.data("activityTrackerData").value_or(QByteArray()).contains("\"totalKeystrokes\":2"), true); // read back from memory
    // The settings' General page says what failed and that nothing is lost.
    delegate->openSettings();
    // The pages object comes from the settings window's root QML item, through its pages property.
    auto* pages = qvariant_cast<SettingsPages*>(delegate->settingsWindow()->rootObject()->property("pages"));
    ASSERT_TRUE(pages);
    EXPECT_TRUE(pages->general()->storeProblemText().startsWith("Your progress cannot be saved right now ("));
    // The disk takes writes again: the next write of anything stores everything, and that is told too.
    EXPECT_TRUE(store.setBool("anything", true));
    EXPECT_FALSE(store.writeProblem());
    EXPECT_EQ(told, 2);
    EXPECT_EQ(pages->general()->storeProblemText(), QString());
    // A new tracker over the same store finds both keystrokes, so the tracker's data was part of
    // that write.
    ActivityTracker reopened{store, world.clock};
    EXPECT_EQ(reopened.totalKeystrokes(), 2);
}

TEST_F(DelegateTest, PressesMeantForOurOwnWindowsAreNotCounted)
{
    FloatingWindow* window = delegate->characterWindow();
    // A click on the character itself (inside its clickable region) is a click on our window.
    const QRect geometry = window->geometry();
    // Qt's y grows downwards, so height - 20 is 20 points above the window's bottom, at its
    // horizontal centre.
    const QPoint onPill = geometry.topLeft() + QPoint(geometry.width() / 2, geometry.height() - 20);
    press(Kind::leftMouseDown, onPill);
    // The transparent corner lets the press through to whatever is below: that one counts.
    press(Kind::leftMouseDown, geometry.topLeft() + QPoint(2, 2));
    // Only the corner press counts. Running queued events and checking again afterwards makes sure
    // the pill press is not counted late.
    ASSERT_TRUE(waitUntil([&] { return tracker.totalClicks() == 1; }));
    runQueuedEvents();
    EXPECT_EQ(tracker.totalClicks(), 1);
    // Nor does a press on any other window of ours: the popover, a menu, the tray icon.
    QWindow popover;
    popover.setGeometry(40, 40, 200, 120);
    popover.show();
    ASSERT_TRUE(waitUntil([&] { return popover.isVisible(); }));
    // (100, 100) lies inside the 200 x 120 window at (40, 40), and (239, 159) is its last pixel:
    // 40 + 200 - 1 and 40 + 120 - 1.
    press(Kind::leftMouseDown, QPoint(100, 100));
    press(Kind::rightMouseDown, QPoint(239, 159));
    runQueuedEvents();
    EXPECT_EQ(tracker.totalClicks(), 1);
    popover.hide();

    // While one of our windows has typing focus, presses are the user's input to it.
    ASSERT_TRUE(waitUntil([&] { return state() == State::idle; }));
    QWindow focused;
    focused.show();
    focused.requestActivate();
    // Where the platform never gives focus this rule cannot be shown, so the rest is skipped
    // there.
    if (!waitUntil([] { return QGuiApplication::focusWindow() != nullptr; }, 1000))
        GTEST_SKIP() << "this platform plugin gives no window focus";
    press(Kind::keyDown);
    runQueuedEvents();
    EXPECT_EQ(tracker.totalKeystrokes(), 0);
    EXPECT_EQ(state(), State::idle);
}

TEST_F(DelegateTest, ThePillTogglesThePopupBesideTheCharacterUntilItLosesFocus)
{
    FloatingWindow* window = delegate->characterWindow();
    delegate->characterScene()->onSettingsPressed(); // what a press on the pill calls
    PopupWindow* popup = delegate->characterPopupWindow();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->status(), QQuickView::Ready);
    // The popup's Qt geometry is converted back to bottom-left coordinates and compared with
    // popupFrame for the character's frame and the visible frame.
    EXPECT_EQ(ScreenCoordinates::fromQt(QRectF(popup->geometry())),
        WindowGeometry::popupFrame(window->frame(), *ScreenCoordinates::visibleFrame()));
    // A second press on the pill hides the popup instead of opening another one.
    delegate->characterScene()->onSettingsPressed();
    EXPECT_FALSE(popup->isVisible());
    delegate->toggleCharacterPopup();
    EXPECT_EQ(delegate->characterPopupWindow(), popup); // made once, then reused

    // Hiding on focus loss can only be checked where the popup becomes active.
    if (!waitUntil([&] { return popup->isActive(); }, 1000))
        GTEST_SKIP() << "this platform plugin gives no window focus";
    QWindow other;
    other.show();
    // Activating any other window takes focus from the popup, which then hides.
    other.requestActivate();
    EXPECT_TRUE(waitUntil([&] { return !popup->isVisible(); }, 1000));
}

TEST_F(DelegateTest, WithoutATrayTheCommandsAreOnTheCharacterAndSettingsIsOneWindow)
{
    testing::internal::CaptureStdout();
    delegate->setupMenuBar(); // the off-screen platform has no tray
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(delegate->statusItem());
    EXPECT_NE(output.find("No system tray on this desktop: right-click the character"), std::string::npos) << output;
    ASSERT_TRUE(delegate->commandMenu());
    QStringList commands;
    // Separators are skipped, and each command is recorded as its text plus its shortcut, so both
    // are checked together.
    for (QAction* action : delegate->commandMenu()->actions()) {
        if (!action->isSeparator())
            commands << action->text() + " " + action->shortcut().toString();
    }
    EXPECT_EQ(commands, (QStringList{"Show/Hide Flumbo Ctrl+B", "Settings Ctrl+,", "Quit Flumbo Zomps Ctrl+Q"}));

    delegate->togglePopover(); // at the pointer, without a tray
    ASSERT_TRUE(delegate->popoverWindow());
    EXPECT_TRUE(delegate->popoverWindow()->isVisible());
    EXPECT_EQ(delegate->popoverWindow()->width(), 280);
    delegate->togglePopover();
    EXPECT_FALSE(delegate->popoverWindow()->isVisible());

    // The keys the menu shows run its commands while it is open.
    delegate->commandMenu()->popup(QPoint(100, 100));
    ASSERT_TRUE(waitUntil([&] { return delegate->commandMenu()->isVisible(); }));
    // Ctrl+comma is the settings shortcut listed above. Sent to the open menu, it closes the menu
    // and opens settings.
    QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::ControlModifier);
    QCoreApplication::sendEvent(delegate->commandMenu(), &comma);
    EXPECT_FALSE(delegate->commandMenu()->isVisible());
    QQuickView* settings = delegate->settingsWindow();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->title(), "Wumpets Settings");
    EXPECT_EQ(settings->status(), QQuickView::Ready);
    EXPECT_EQ(settings->size(), QSize(480, 420));
    settings->close();
    delegate->openSettings();
    EXPECT_EQ(delegate->settingsWindow(), settings); // opened twice: one window
    EXPECT_TRUE(settings->isVisible());
}

TEST_F(DelegateTest, AScreenHiddenForAWhileIsReleasedAndComesBackAsItWas)
{
    // With a 50 ms release delay, a hidden popup, settings window or popover is destroyed soon
    // after hiding, and the waits below see this as a null window.
    delegate->setScreenReleaseDelay(50);
    delegate->toggleCharacterPopup();
    delegate->characterPopup()->setSelectedTab(CharacterPopup::PopupTab::friends);
    // Open, it stays.
    giveTimeForWhatMustNotHappen(150); // its release
    ASSERT_TRUE(delegate->characterPopupWindow());
    delegate->toggleCharacterPopup();
    EXPECT_TRUE(waitUntil([&] { return delegate->characterPopupWindow() == nullptr; }, 2000));
    // Reopening builds a new window around the same CharacterPopup object, so the chosen friends
    // tab survives the release.
    delegate->toggleCharacterPopup();
    PopupWindow* popup = delegate->characterPopupWindow();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->status(), QQuickView::Ready);
    EXPECT_EQ(popup->rootObject()->property("popup").value<CharacterPopup*>(), delegate->characterPopup());
    EXPECT_EQ(delegate->characterPopup()->selectedTab(), CharacterPopup::PopupTab::friends);

    delegate->openSettings();
    delegate->settingsWindow()->close();
    // Closing settings releases its window too, and the new one loads again at the full 480 x 420.
    EXPECT_TRUE(waitUntil([&] { return delegate->settingsWindow() == nullptr; }, 2000));
    delegate->openSettings();
    ASSERT_TRUE(delegate->settingsWindow());
    EXPECT_EQ(delegate->settingsWindow()->status(), QQuickView::Ready);
    EXPECT_EQ(delegate->settingsWindow()->size(), QSize(480, 420));

    // The popover is shown and hidden, then left hidden long enough to be released as well.
    delegate->togglePopover();
    delegate->togglePopover();
    EXPECT_TRUE(waitUntil([&] { return delegate->popoverWindow() == nullptr; }, 2000));
}

TEST_F(DelegateTest, TheWindowRemembersItsPlaceAndSizeAndRescalesTheScene)
{
    FloatingWindow* window = delegate->characterWindow();
    EXPECT_EQ(window->frame().size(), QSizeF(200, 200));
    // The new position is stored on the event loop, hence the wait.
    window->setFrame(QRectF(123, 234, 200, 200));
    ASSERT_TRUE(waitUntil([&] { return world.store.preferences().number("windowPositionX") == 123.0; }));
    EXPECT_EQ(world.store.preferences().number("windowPositionY"), 234.0);

    double announced = 0;
    world.notifications.observe(
        "CharacterWindowDidResize", window, [&](const QVariantMap& info) { announced = info.value("size").toDouble(); });
    ResizeHandleView grip(*window, world.store.preferences(), world.notifications);
    // The grip is pressed at Qt's bottom-right corner of the window.
    const QPointF corner = window->geometry().bottomRight();
    grip.press(corner);
    grip.drag(corner + QPointF(60, 20)); // right 60, down 20 in Qt's terms: up is negative there
    grip.release();
    EXPECT_EQ(announced, 240.0); // (60 + 20) / 2
    EXPECT_EQ(window->frame().width(), 240.0);
    EXPECT_EQ(world.store.preferences().number("windowSize"), 240.0);
    // The sprite's base scale follows the side: 240 / 200 = 1.2.
    EXPECT_EQ(delegate->characterScene()->characterSprite()->baseScale(), 1.2);
    // The grip keeps the top edge, so the origin (the bottom-left corner) moved: it is saved too,
    // or the next launch would put the window 40 points off.
    EXPECT_EQ(window->frame().y(), 194.0);
    ASSERT_TRUE(waitUntil([&] { return world.store.preferences().number("windowPositionY") == 194.0; }));
    EXPECT_EQ(world.store.preferences().number("windowPositionX"), 123.0);
}

TEST_F(DelegateTest, TheClickMaskFollowsTheDrawnArt)
{
    // A fully opaque 32-pixel frame is drawn five times its size, 160 points, in the 180-point box.
    chooseSolidSkin("block_1", 32);
    // Read after the skin is applied, the mask follows the opaque pixels of the drawn frame.
    const QRegion mask = delegate->characterWindow()->mask();
    const QPointF sprite = delegate->characterScene()->spritePosition();
    // spritePosition is in bottom-left coordinates, so its y is flipped against the 200-point
    // window to get Qt's pixel row.
    const QPoint centre(int(sprite.x()), int(200 - sprite.y()));
    // The art reaches 80 points either side of the centre (160 / 2). Offsets up to 79 are inside
    // and from 81 outside, so the edge pixel itself is not checked.
    for (const int inside : {0, 75, 79})
        EXPECT_TRUE(mask.contains(centre + QPoint(inside, 0))) << inside;
    for (const int outside : {81, 84, 88})
        EXPECT_FALSE(mask.contains(centre + QPoint(outside, 0))) << outside;
}

TEST_F(DelegateTest, TheBreathGrowsTheArtInWholePixelsAndRepaintsOnlyThen)
{
    // 32 pixels drawn at 160: the 2 % breath is three pixels up and three down per two seconds.
    chooseSolidSkin("block_1", 32);
    QQuickItem* character = nullptr;
    const QList<QQuickItem*> items = delegate->characterWindow()->contentItem()->findChildren<QQuickItem*>();
    // The character is the item that exposes a breathing property; if several did, the last one
    // found would be used.
    for (QQuickItem* item : items) {
        if (item->property("breathing").isValid())
            character = item;
    }
    ASSERT_TRUE(character);
    ASSERT_TRUE(waitUntil([&] { return character->property("breathing").toBool(); }));
    const double baseScale = delegate->characterScene()->characterSprite()->baseScale();
    QList<double> drawnSides;
    // Each scale change is recorded as the drawn side of the 160-point art.
    QObject::connect(character, &QQuickItem::scaleChanged, character, [&] { drawnSides.append(160 * character->scale()); });
    runEventsFor(2000); // the span the drawn sizes are counted over: sixteen ticks of the breathing clock
    ASSERT_FALSE(drawnSides.isEmpty()) << "it breathes";
    // A 2 % breath over 160 points is 3.2, so whole-pixel steps give three up and three down, six
    // changes. Eight leaves slack for timing, while a repaint on every one of the sixteen ticks
    // would go over it.
    EXPECT_LE(drawnSides.size(), 8) << "a tick that moves no pixel changes nothing";
    for (const double side : std::as_const(drawnSides)) {
        EXPECT_NEAR(side, std::round(side), 1e-6);
        // Sides stay between the base size and 2 % above it, with a small tolerance for
        // floating-point error.
        EXPECT_GE(side, 160 * baseScale - 1e-6);
        EXPECT_LE(side, 160 * baseScale * 1.02 + 1e-6);
    }
}

TEST_F(DelegateTest, AChosenSkinKnownOnlyLaterIsDrawnWhenItArrives)
{
    delegate->applicationDidFinishLaunching();
    world.notifications.post("SkinDidChange", {{"skin", "late_one"}}); // not known yet
    CharacterSprite* sprite = delegate->characterScene()->characterSprite();
    EXPECT_EQ(sprite->currentSkinName(), "late_one");
    // The name is remembered at once, although no skin of that name can be loaded yet.
    EXPECT_FALSE(sprite->currentSkin() && sprite->currentSkin()->name == "late_one");
    for (const char* file : {"idle.png", "tap_left.png", "tap_right.png", "tap_both.png"}) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        image.save(skinFolder.filePath(file), "PNG");
    }
    world.skins->registerCustomSkin("late_one", skinFolder.path(), std::nullopt); // "SkinsDidChange"
    // The sprite takes up the remembered name when the skins change, without another
    // SkinDidChange.
    ASSERT_TRUE(sprite->currentSkin());
    EXPECT_EQ(sprite->currentSkin()->name, "late_one");
    EXPECT_TRUE(sprite->isUsingCustomSkin());
}

TEST_F(DelegateTest, ThePillIsOneUnbrokenShapeAtAnyScaleAndShowsThePoints)
{
    FloatingWindow* window = delegate->characterWindow();
    CharacterScene* scene = delegate->characterScene();
    // 2345 points are shown in thousands with one decimal, as 2.3K.
    rewards.addPoints(2345);
    EXPECT_TRUE(waitUntil([&] { return scene->pointsText() == "2.3K"; }));
    for (const double side : {150.0, 200.0, 260.0, 333.0}) {
        // For each side, the window is resized and the resize notification a grip would send is
        // posted; the test then waits for the QML root to take the new height.
        window->setFrame(QRectF(window->frame().topLeft(), QSizeF(side, side)));
        world.notifications.post("CharacterWindowDidResize", {{"size", side}});
        ASSERT_TRUE(waitUntil([&] { return window->rootObject()->height() == side; }));
        const QImage shot = window->grabWindow();
        const double s = scene->pillScale();
        // The grab is in device pixels, so point coordinates are scaled by this ratio before a
        // pixel is read.
        const double ratio = shot.width() / double(window->width());
        // A row through the capsule above the menu mark and the text, from one rounded end to the
        // other, is the pill's fill throughout; a row through the middle bar of the menu mark is
        // the bar's colour from end to end. Pieces drawn apart would show as seams in both.
        const double centreX = scene->pillPosition().x();
        // The pill position is in bottom-left coordinates, so its y is flipped against the
        // window's side.
        const double centreY = side - scene->pillPosition().y();
        // Checks every half point from the row's start to its end, allowing 16 per colour channel.
        // An ASSERT failure inside the lambda only returns from the lambda, ending that row.
        const auto expectRow = [&](double y, double from, double to, QColor expected) {
            for (double x = from; x <= to; x += 0.5) {
                const QColor pixel = shot.pixelColor(int(x * ratio), int(y * ratio));
                ASSERT_NEAR(pixel.red(), expected.red(), 16) << "side " << side << " x " << x;
                ASSERT_NEAR(pixel.green(), expected.green(), 16) << "side " << side << " x " << x;
                ASSERT_NEAR(pixel.blue(), expected.blue(), 16) << "side " << side << " x " << x;
            }
        };
        // This row lies 7 scaled points above the pill's centre and runs 38 scaled points either
        // way.
        expectRow(centreY - 7 * s, centreX - 38 * s, centreX + 38 * s, QColor(255, 242, 230));
        // The bar spans -35 to -21; a pixel and a half in from each end leaves its soft edges out.
        expectRow(centreY, centreX - 35 * s + 1.5, centreX - 21 * s - 1.5, QColor(255, 153, 102));
    }
}

TEST_F(DelegateTest, AChosenSkinIsShownAtOnce)
{
    chooseSolidSkin("blue_one_1", 8);
    CharacterSprite* sprite = delegate->characterScene()->characterSprite();
    EXPECT_EQ(sprite->currentSkinName(), "blue_one_1");
    // The idle frame is shown from the skin's own folder right after the change.
    EXPECT_EQ(sprite->frameSource(), QUrl::fromLocalFile(skinFolder.filePath("idle.png")));
    world.notifications.post("SkinDidChange", {{"skin", 7}}); // not a name: ignored
    EXPECT_EQ(sprite->currentSkinName(), "blue_one_1");
}

TEST_F(DelegateTest, ANewPlayerGetsOnlyTheWelcomeUntilItCompletes)
{
    // Unlike the fixture's store, this one has no free loot box marked as claimed, which makes
    // this delegate a first run.
    TempStore freshStore;
    RewardManager freshRewards(freshStore.preferences(), world.clock, SecureRandom::shared(), world.http, QString());
    ActivityTracker freshTracker(freshStore.preferences(), world.clock);
    // Built beside the fixture's delegate: it shares the skins, realtime, names and
    // launch-at-login objects but has its own store, rewards and tracker.
    AppDelegate firstRun({freshTracker, freshRewards, *world.skins, realtime, freshStore.preferences(), world.notifications,
        resources.path(), lootBoxes, *world.cloud, world.http, names, launchAtLogin, SecureRandom::shared(), world.config});
    testing::internal::CaptureStdout();
    firstRun.applicationDidFinishLaunching();
    const std::string output = testing::internal::GetCapturedStdout();
    for (const char* line : {"[DEBUG] Showing onboarding!", "[DEBUG] showOnboarding() called",
             "[DEBUG] Making onboarding window key and ordering front", "[DEBUG] Onboarding window should now be visible"})
        EXPECT_NE(output.find(line), std::string::npos) << line;
    ASSERT_TRUE(firstRun.onboardingWindow());
    EXPECT_EQ(firstRun.onboardingWindow()->title(), "Welcome to Flumbo Zomps");
    EXPECT_EQ(firstRun.onboardingWindow()->size(), QSize(400, 500));
    // The welcome has no close button in its title bar, so it is ended below through
    // onboardingComplete.
    EXPECT_FALSE(firstRun.onboardingWindow()->flags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(firstRun.onboardingWindow()->status(), QQuickView::Ready);
    EXPECT_FALSE(firstRun.characterWindow()); // nothing else, and nothing is counted
    firstRun.handleGlobalEvent({InputEvent::Kind::keyDown, std::nullopt});
    runQueuedEvents();
    // The keystroke goes unrecorded while the welcome is up.
    EXPECT_EQ(freshTracker.totalKeystrokes(), 0);

    testing::internal::CaptureStdout();
    // Completing replaces the welcome with the character window; its log output is captured and
    // thrown away.
    firstRun.onboardingComplete();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(firstRun.onboardingWindow());
    EXPECT_TRUE(firstRun.characterWindow());
}

TEST(RemoteWindowPlacement, EveryShownWindowIsOnTheScreenAndApartThroughJoinsAndLeaves)
{
    const double side = 200;
    // Screens from 800 x 600 to 3840 x 2160, each losing 30 points of visible height to a panel.
    for (const QSizeF screen : {QSizeF(800, 600), QSizeF(1280, 800), QSizeF(1920, 1080), QSizeF(3840, 2160)}) {
        const QRectF visible(0, 0, screen.width(), screen.height() - 30);
        // The character sits at the left edge, at the centre, or 50 points in from the right.
        for (const double characterX : {10.0, screen.width() / 2 - side / 2, screen.width() - side - 50}) {
            SCOPED_TRACE(QStringLiteral("%1 x %2, character at %3").arg(screen.width()).arg(screen.height()).arg(characterX).toStdString());
            const QRectF character(characterX, 50, side, side);
            QList<QRectF> members; // the shown windows, in the order of the room's list
            // Asks for the next slot, using the members' count as the index and taking the
            // character and all members. A slot must lie within the visible frame and overlap none
            // of them; it is shrunk half a point per side, so shared edges are allowed.
            const auto join = [&] {
                QList<QRectF> taken = members;
                taken.append(character);
                const std::optional<QRectF> slot = WindowGeometry::remoteWindowSlot(character, side, int(members.size()), visible, taken);
                if (!slot)
                    return false;
                EXPECT_TRUE(visible.contains(*slot));
                for (const QRectF& other : std::as_const(taken))
                    EXPECT_FALSE(other.intersects(slot->adjusted(0.5, 0.5, -0.5, -0.5)));
                members.append(*slot);
                return true;
            };
            int shown = 0;
            for (int i = 0; i < 12; ++i)
                shown += join() ? 1 : 0;
            // From 1280 wide all twelve fit; the 800-wide screen may show fewer, and that is
            // accepted.
            if (screen.width() >= 1280) {
                EXPECT_EQ(shown, 12);
            }
            // On the widest screen, with the character centred or on the right, the first slot is
            // plain remoteWindowFrame's position.
            if (screen.width() == 3840 && characterX > 1000) { // the usual place, while it fits
                EXPECT_EQ(members.first(), WindowGeometry::remoteWindowFrame(character, side, 0, visible));
            }
            // Three leave and three join: the newcomers fill the places left, on no one else.
            for (const int leaver : {7, 4, 1}) {
                if (leaver < members.size())
                    members.removeAt(leaver);
            }
            // The newcomers go through the same checks inside join, so landing on a remaining
            // member would fail there.
            for (int i = 0; i < 3; ++i)
                join();
        }
    }
}

TEST(RemoteWindowPlacement, LeftOfTheCharacterOrRightAtTheScreensLeftEdge)
{
    const QRectF visible(0, 0, 1280, 770);
    // Frames are 200 points with a 20-point gap: index 0 at 1000 - 20 - 200 = 780, and index 1
    // another 220 to the left at 560.
    const struct {
        const char* where;
        std::optional<QRectF> character;
        int index;
        QRectF frame;
    } cases[] = {
        {"first, left of the character", QRectF(1000, 50, 200, 200), 0, QRectF(780, 50, 200, 200)},
        {"second, further left", QRectF(1000, 50, 200, 200), 1, QRectF(560, 50, 200, 200)},
        {"first at the left edge: at the character's right edge", QRectF(10, 300, 200, 200), 0, QRectF(210, 300, 200, 200)},
        {"second at the left edge: 220 further right", QRectF(10, 300, 200, 200), 1, QRectF(430, 300, 200, 200)},
        {"no character window", std::nullopt, 3, QRectF(100, 100, 200, 200)},
    };
    // At x 10 there is no room on the left, so slots start at the character's right edge, 10 + 200
    // = 210, and step 220 rightwards to 430. Without a character, index 3 gets (100, 100).
    for (const auto& c : cases)
        EXPECT_EQ(WindowGeometry::remoteWindowFrame(c.character, 200, c.index, visible), c.frame) << c.where;
}

namespace {

// Builds an idle room member from an id, a name, a skin (cat by default) and an optional hat.
RoomPlayer member(const QString& id, const QString& name, const QString& skin = "cat", std::optional<QString> hat = std::nullopt)
{
    return RoomPlayer{id, name, skin, std::nullopt, hat, WumpetsEvent::idle};
}

}

TEST_F(DelegateTest, RemoteWindowsFollowTheMemberListAndStayWhereTheyOpened)
{
    const RoomPlayer me = member(realtime.localPlayerId(), "Me");
    const RoomPlayer b = member("bbbbbbbb-1", "B");
    const RoomPlayer c = member("cccccccc-1", "C");
    testing::internal::CaptureStdout();
    // Only b and c get windows: the local player, matched by id, is left out.
    delegate->updateRemotePlayerWindows({me, b, c});
    ASSERT_EQ(delegate->remotePlayers().count(), 2);
    const QRect placeOfC = delegate->remotePlayers().window(c.id)->geometry();
    EXPECT_TRUE(delegate->remotePlayers().window(b.id)->isVisible());
    // B comes first in the list and sits 20 points left of the character window.
    EXPECT_EQ(delegate->remotePlayers().window(b.id)->frame().right(), delegate->characterWindow()->frame().left() - 20);
    EXPECT_TRUE(delegate->remotePlayers().window(c.id)->flags() & Qt::WindowDoesNotAcceptFocus);
    // Presses land on the name's own text, not on a band across the window.
    {
        FloatingWindow* window = delegate->remotePlayers().window(c.id);
        RemoteCharacterScene* scene = delegate->remotePlayers().scene(c.id);
        // The label position is in bottom-left coordinates, so it is flipped against the window
        // height to get Qt's row.
        const int nameY = int(window->height() - scene->labelPosition().y());
        EXPECT_TRUE(window->mask().contains(QPoint(window->width() / 2, nameY)));
        // Three points in from either side is inside the window but outside the name's text.
        EXPECT_FALSE(window->mask().contains(QPoint(3, nameY)));
        EXPECT_FALSE(window->mask().contains(QPoint(window->width() - 3, nameY)));
    }

    delegate->updateRemotePlayerWindows({me, c}); // B leaves
    EXPECT_FALSE(delegate->remotePlayers().window(b.id));
    EXPECT_FALSE(delegate->remotePlayers().scene(b.id));
    EXPECT_EQ(delegate->remotePlayers().window(c.id)->geometry(), placeOfC); // never re-placed
    // Unless the screen no longer holds it (it shrank, or changed): then it moves to a free place.
    FloatingWindow* windowOfC = delegate->remotePlayers().window(c.id);
    const QRectF visible = *ScreenCoordinates::visibleFrame();
    // Moves C 50 points past the visible frame's right edge, off the screen.
    windowOfC->setFrame(QRectF(visible.right() + 50, visible.top(), windowOfC->frame().width(), windowOfC->frame().height()));
    delegate->remotePlayers().keepOnScreen();
    EXPECT_TRUE(visible.contains(windowOfC->frame()));
    // Shrunk by half a point per side, so touching the character's edge still passes.
    EXPECT_FALSE(windowOfC->frame().intersects(delegate->characterWindow()->frame().adjusted(0.5, 0.5, -0.5, -0.5)));

    // A crowded room shows twelve and says how many more there are.
    QList<RoomPlayer> crowd{me};
    // Fourteen others, zero-padded ids: at most twelve are shown, leaving 14 - 12 = 2 for the log
    // line below.
    for (int i = 0; i < 14; ++i)
        crowd.append(member(QStringLiteral("crowd-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("P%1").arg(i)));
    delegate->updateRemotePlayerWindows(crowd);
    // As many as the screen holds, each wholly on it and none on another.
    const int shown = delegate->remotePlayers().count();
    EXPECT_GT(shown, 0);
    EXPECT_LE(shown, RemotePlayerWindows::maxWindows);
    QList<QRectF> frames{delegate->characterWindow()->frame()};
    for (const RoomPlayer& player : std::as_const(crowd)) {
        if (FloatingWindow* window = delegate->remotePlayers().window(player.id)) {
            const QRectF frame = window->frame();
            EXPECT_TRUE(visible.contains(frame)) << player.name.toStdString();
            for (const QRectF& other : std::as_const(frames))
                EXPECT_FALSE(other.intersects(frame.adjusted(0.5, 0.5, -0.5, -0.5))) << player.name.toStdString();
            frames.append(frame);
        }
    }
    crowd.removeLast(); // one fewer: "1 more player ... is"
    delegate->updateRemotePlayerWindows(crowd);

    delegate->updateRemotePlayerWindows({me}); // only the local player: every window goes
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(delegate->remotePlayers().count(), 0);
    // Member ids appear shortened in these lines, so bbbbbbbb-1 is logged as bbbbbbbb.
    for (const char* line : {"[WINDOWS] Updating windows. Remote players: [\"B:bbbbbbbb\", \"C:cccccccc\"]",
             "[WINDOWS] Existing windows: []", "[WINDOWS] Creating new window for: B (bbbbbbbb)",
             "[WINDOWS] Removing window for player who left: bbbbbbbb", "[WINDOWS] Updating existing window for: C with skin: cat",
             "[WINDOWS] 2 more players in the room are not shown (at most 12 are)",
             "[WINDOWS] 1 more player in the room is not shown (at most 12 are)"})
        EXPECT_NE(output.find(line), std::string::npos) << line;
    if (shown < RemotePlayerWindows::maxWindows) { // a small screen says how many it could not show
        EXPECT_NE(output.find("[WINDOWS] No room on the screen for"), std::string::npos) << output;
    }
}

TEST_F(DelegateTest, RemoteTapsReachTheirMembersCharacter)
{
    // Connects the realtime manager's remote events to the delegate, which passes each one to the
    // scene for that player id.
    delegate->setupMultiplayer();
    delegate->updateRemotePlayerWindows({member("bbbbbbbb-1", "B")});
    testing::internal::CaptureStdout();
    realtime.onRemoteEvent("bbbbbbbb-1", WumpetsEvent::tapRight);
    // An event for an id without a window is only logged, with sceneExists=false.
    realtime.onRemoteEvent("nobody", WumpetsEvent::tapLeft);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(delegate->remotePlayers().scene("bbbbbbbb-1")->characterSprite()->currentState(), State::tapRight);
    EXPECT_NE(output.find("[CALLBACK] onRemoteEvent: player=bbbbbbbb-1, event=tapRight, sceneExists=true"), std::string::npos) << output;
    EXPECT_NE(output.find("[CALLBACK] onRemoteEvent: player=nobody, event=tapLeft, sceneExists=false"), std::string::npos) << output;
    // An idle event brings the member's character back to idle.
    realtime.onRemoteEvent("bbbbbbbb-1", WumpetsEvent::idle);
    EXPECT_EQ(delegate->remotePlayers().scene("bbbbbbbb-1")->characterSprite()->currentState(), State::idle);
}

namespace {

// A 16 x 8 red picture, as a member's hat.
QByteArray redHatPng()
{
    // Drawn in memory and PNG-encoded through a buffer, so the scripted server can serve the bytes
    // as a response body.
    QImage hat(16, 8, QImage::Format_ARGB32);
    hat.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    hat.save(&buffer, "PNG");
    return png;
}

}

TEST(RemoteCharacterScene, HatsComeOncePerMinuteAndOnlyFromTheBackendsStorageOrPublicAddresses)
{
    ScriptedServer server;
    const QByteArray png = redHatPng();
    // Every hat served under this path counts as the backend's public storage.
    const QString storage = QStringLiteral("/storage/v1/object/public/hats");
    for (int i = 0; i < 5; ++i)
        server.on(QStringLiteral("%1/hat-%2.png").arg(storage).arg(i), {200, png, "image/png"});
    // The same picture at the server's root, outside storage, shows that the storage path is
    // required.
    server.on("/hat-0.png", {200, png, "image/png"});
    SkinWorld world(server.url(), "key");
    QTemporaryDir hats;
    // Each host below gets the scripted server's own port and storage path, so a fetch that got
    // through would show up as a hit.
    const QString port = QString::number(QUrl(server.url()).port());
    // The backend is elsewhere: this machine and its network are no place to fetch from, under
    // whatever spelling of their addresses.
    RemoteCharacterScene elsewhere(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl("http://backend.example"), 0},
        member("p", "Pat"));
    testing::internal::CaptureStdout();
    // Each spelling is tried in turn on the same member. None may lead to a request, and the log
    // must name the refusal of the first.
    for (const char* host : {"127.0.0.1", "127.1", "2130706433", "0x7f.1", "localhost", "[::1]", "10.1.2.3", "192.168.0.7", "169.254.1.1",
             "[::ffff:127.0.0.1]", "[::127.0.0.1]", "[64:ff9b::7f00:1]", "[2002:7f00:1::1]", "[64:ff9b:1::1]"})
        elsewhere.configure(member("p", "Pat", "cat", "http://" + QString::fromLatin1(host) + ":" + port + storage + "/hat-0.png"));
    giveTimeForWhatMustNotHappen(300); // a fetch from any of them
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(server.hits(storage + "/hat-0.png"), 0);
    EXPECT_NE(log.find("Refused a remote player's hat from 127.0.0.1: not the backend's storage or a public address"), std::string::npos)
        << log;

    // On the backend, only its storage: not another path, nor another port of its host.
    RemoteCharacterScene wrongPlace(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url()), 0},
        member("o", "Oz"));
    // The backend's own host and port, but outside the storage path, so it is refused.
    wrongPlace.configure(member("o", "Oz", "cat", server.url() + "/hat-0.png"));
    giveTimeForWhatMustNotHappen(100); // its fetch
    // Port 631 followed by the storage path: the same host on another port, also refused.
    wrongPlace.configure(member("o", "Oz", "cat", QStringLiteral("http://127.0.0.1:631%1/hat-0.png").arg(storage)));
    giveTimeForWhatMustNotHappen(300);
    EXPECT_EQ(server.hits("/hat-0.png"), 0);

    // From the backend's storage, one fetch a minute, whatever the member changes meanwhile.
    RemoteCharacterScene here(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url())},
        member("q", "Quin"));
    // This scene omits the trailing 0 the other scenes pass, so it keeps the one-fetch-a-minute
    // limit: five changes in a row fetch only the first hat.
    for (int i = 0; i < 5; ++i)
        here.configure(member("q", "Quin", "cat", QStringLiteral("%1%2/hat-%3.png").arg(server.url(), storage).arg(i)));
    ASSERT_TRUE(waitUntil([&] { return server.hits(storage + "/hat-0.png") == 1; }));
    giveTimeForWhatMustNotHappen(300); // a second fetch within the minute
    int fetched = 0;
    for (int i = 0; i < 5; ++i)
        fetched += server.hits(QStringLiteral("%1/hat-%2.png").arg(storage).arg(i));
    EXPECT_EQ(fetched, 1);

    // A hat on the backend that redirects to this machine under another name is not followed.
    server.on(storage + "/moved.png", {302, "moved", "text/plain", 0, ("http://localhost:" + port + "/hat-secret.png").toUtf8()});
    server.on("/hat-secret.png", {200, png, "image/png"});
    RemoteCharacterScene moved(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url())}, member("r", "Rue"));
    testing::internal::CaptureStdout();
    moved.configure(member("r", "Rue", "cat", server.url() + storage + "/moved.png"));
    // The storage address itself is fetched once; the wait then gives a redirect time to be
    // followed, if it were.
    ASSERT_TRUE(waitUntil([&] { return server.hits(storage + "/moved.png") == 1; }));
    giveTimeForWhatMustNotHappen(300); // the redirect followed
    const std::string movedLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(server.hits("/hat-secret.png"), 0);
    EXPECT_NE(
        movedLog.find("Refused a redirect from " + (server.url() + storage + "/moved.png").toStdString() + ": this download follows none"),
        std::string::npos)
        << movedLog;
}

TEST(RemoteCharacterScene, OnlyTheNewestHatsAreKept)
{
    ScriptedServer server;
    const QByteArray png = redHatPng();
    // Eight more hats than are kept, so the oldest files must be removed.
    const int hatCount = int(RemoteCharacterScene::maxKeptHats) + 8;
    for (int i = 0; i < hatCount; ++i)
        server.on(QStringLiteral("/storage/v1/object/public/hats/%1.png").arg(i), {200, png, "image/png"});
    SkinWorld world(server.url(), "key");
    QTemporaryDir hats;
    RemoteCharacterScene scene(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url()), 0},
        member("p", "Pat"));
    // Each new hat is waited for before the next is configured, so every one is fetched and stored
    // in turn.
    for (int i = 0; i < hatCount; ++i) {
        const QUrl worn = scene.characterSprite()->hatSource();
        scene.configure(member("p", "Pat", "cat", QStringLiteral("%1/storage/v1/object/public/hats/%2.png").arg(server.url()).arg(i)));
        ASSERT_TRUE(waitUntil([&] { return scene.characterSprite()->hatSource() != worn; })) << i;
    }
    EXPECT_EQ(QDir(hats.path()).entryList(QDir::Files).size(), RemoteCharacterScene::maxKeptHats);
    // The hat worn is among them.
    EXPECT_TRUE(QFileInfo::exists(scene.characterSprite()->hatSource().toLocalFile()));
}

TEST(RemoteCharacterScene, AMemberInTheCatIsDrawnInTheCatWhateverWeWear)
{
    SkinWorld world("http://127.0.0.1:9", "key");
    QTemporaryDir mine;
    QImage frame(8, 8, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    for (const char* file : {"idle.png", "tap_left.png", "tap_right.png", "tap_both.png"})
        frame.save(mine.filePath(QString::fromUtf8(file)));
    SkinManager& skins = world.launchSkinManager();
    // Our own choice is a custom blue skin, stored as selectedSkin before the scene is built.
    skins.registerCustomSkin("my_blue", mine.path(), std::nullopt);
    world.store.preferences().setString("selectedSkin", "my_blue");
    QTemporaryDir hats;
    // The remote scene reads the same skins and preferences, yet draws the member's own skin.
    RemoteCharacterScene scene(
        QSizeF(100, 100), {skins, world.store.preferences(), world.http, QString(), hats.path()}, member("p", "Pat"));
    EXPECT_EQ(scene.characterSprite()->currentSkinName(), "cat");
    // Its frames are the shipped cat's, not ours.
    EXPECT_TRUE(scene.characterSprite()->frameSource().toLocalFile().startsWith(world.resources.filePath("Skins/cat")))
        << scene.characterSprite()->frameSource().toString().toStdString();
}

TEST(RemoteCharacterScene, SkinAndHatChangesLoadOnlyWhatIsNew)
{
    ScriptedServer server;
    const QByteArray png = redHatPng();
    const QString storage = server.url() + "/storage/v1/object/public/hats";
    server.on("/storage/v1/object/public/hats/hat.png", {200, png, "image/png"});
    server.on("/storage/v1/object/public/hats/slow-hat.png", {200, png, "image/png", 600});
    server.on("/storage/v1/object/public/hats/huge.png",
        {200, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000027100000271008060000005c72a865"), "image/png"});
    SkinWorld world(server.url(), "key");
    QTemporaryDir hats;
    // The backend's storage may serve hats; every change is fetched here, at once.
    RemoteCharacterScene scene(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url()), 0},
        member("p", "Pat"));
    EXPECT_EQ(scene.spritePosition(), QPointF(50, 57.5));
    EXPECT_EQ(scene.labelSize(), 6);
    int reloads = 0;
    // Counts the sprite's presentation reloads; a skin or hat left as it was must cause none.
    QObject::connect(scene.characterSprite(), &CharacterSprite::presentationChanged, [&] { ++reloads; });

    scene.configure(member("p", "Pat", "cat", storage + "/hat.png"));
    scene.configure(member("p", "Pat", "cat", storage + "/hat.png")); // same skin, same hat
    // Checked before the hat has arrived, so neither call reloaded anything.
    EXPECT_EQ(reloads, 0);
    ASSERT_TRUE(waitUntil([&] { return !scene.characterSprite()->hatSource().isEmpty(); }));
    // Two identical changes lead to a single request.
    EXPECT_EQ(server.hits("/storage/v1/object/public/hats/hat.png"), 1);
    EXPECT_EQ(QImage(scene.characterSprite()->hatSource().toLocalFile()).size(), QSize(16, 8));
    EXPECT_TRUE(scene.characterSprite()->hatSource().toLocalFile().startsWith(hats.path()));

    scene.configure(member("p", "Pat")); // the hat is dropped
    // Dropping the hat takes effect at once, with no fetch to wait for.
    EXPECT_TRUE(scene.characterSprite()->hatSource().isEmpty());
    EXPECT_FALSE(scene.currentHatURL());

    // A hat that arrives after the member changed it is thrown away; a picture too large to decode
    // and an address that is not a web address are never shown.
    scene.configure(member("p", "Pat", "cat", storage + "/slow-hat.png"));
    scene.configure(member("p", "Pat", "cat", storage + "/huge.png"));
    // Waits until the server has answered both requests, then leaves time for a late display.
    ASSERT_TRUE(waitUntil([&] {
        return server.served("/storage/v1/object/public/hats/slow-hat.png") == 1
            && server.served("/storage/v1/object/public/hats/huge.png") == 1;
    }));
    giveTimeForWhatMustNotHappen(200); // either shown
    // The slow hat was requested once, and its late answer is not worn; the oversized one is not
    // worn either.
    EXPECT_EQ(server.hits("/storage/v1/object/public/hats/slow-hat.png"), 1);
    EXPECT_TRUE(scene.characterSprite()->hatSource().isEmpty());
    scene.configure(member("p", "Pat", "cat", "file:///etc/passwd"));
    giveTimeForWhatMustNotHappen(100); // the file shown
    EXPECT_TRUE(scene.characterSprite()->hatSource().isEmpty());

    // A skin change applies at once and reloads the presentation at least once; the name stays the
    // member's.
    scene.configure(member("p", "Pat", "space_cat"));
    EXPECT_EQ(scene.currentSkin(), "space_cat");
    EXPECT_GE(reloads, 1);
    EXPECT_EQ(scene.name(), "Pat");
}
