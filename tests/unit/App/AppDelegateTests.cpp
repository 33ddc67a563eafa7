#include "App/AppDelegate.h"
#include "App/FloatingWindow.h"
#include "App/PopupWindow.h"
#include "App/RemotePlayerWindows.h"
#include "App/ResizeHandleView.h"
#include "App/ScreenCoordinates.h"
#include "App/WindowGeometry.h"
#include "AppWorld.h"
#include "Character/RemoteCharacterScene.h"
#include "EventWait.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/Preferences.h"
#include "RoomMembers.h"
#include "ScriptedServer.h"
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

// The application as a launch builds it: presses, the character window, the popup, the room's windows.
namespace {

// The application's objects on a real store, with a character window drawn off screen.
class DelegateTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A player past the first run: the normal start.
        world.rewards.markFreeLootBoxClaimed();
        delegate = std::make_unique<AppDelegate>(world.delegateServices());
        delegate->setupCharacterWindow();
    }

    void press(InputEvent::Kind kind, std::optional<QPoint> where = std::nullopt) { delegate->handleGlobalEvent({kind, where}); }
    CharacterSprite::AnimationState state() const { return delegate->characterScene()->characterSprite()->currentState(); }
    // A skin of four opaque frames of side x side pixels, chosen after launch as a player would.
    void chooseSolidSkin(const QString& name, int side)
    {
        for (const char* file : {"idle.png", "tap_left.png", "tap_right.png", "tap_both.png"}) {
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(Qt::blue);
            image.save(skinFolder.filePath(file), "PNG");
        }
        world.skins.registerCustomSkin(name, skinFolder.path(), std::nullopt);
        delegate->applicationDidFinishLaunching(); // also follows "SkinDidChange"
        world.notifications.post("SkinDidChange", {{"skin", name}});
    }

    AppWorld world{"http://127.0.0.1:9"};
    QTemporaryDir skinFolder;
    std::unique_ptr<AppDelegate> delegate;
};

using State = CharacterSprite::AnimationState;
using Kind = InputEvent::Kind;

}

TEST_F(DelegateTest, KeysAlternatePawsAndClicksStrikeWithBothWithoutTouchingTheAlternation)
{
    press(Kind::keyDown);
    EXPECT_EQ(state(), State::tapLeft); // at once, before anything is counted
    EXPECT_EQ(world.tracker.totalKeystrokes(), 0);
    press(Kind::rightMouseDown, QPoint(1, 1));
    EXPECT_EQ(state(), State::tapBoth);
    press(Kind::keyDown);
    EXPECT_EQ(state(), State::tapRight);
    press(Kind::leftMouseDown, QPoint(2, 2));
    press(Kind::keyDown);
    EXPECT_EQ(state(), State::tapLeft);

    // Each event counts once, and the challenges count events, not running totals.
    ASSERT_TRUE(waitUntil([&] { return world.tracker.totalKeystrokes() == 3 && world.tracker.totalClicks() == 2; }));
    EXPECT_EQ(world.rewards.playerState().pawPoints, 5);
    EXPECT_EQ(world.rewards.dailyChallenges()[0].currentProgress, 3);
    EXPECT_EQ(world.rewards.dailyChallenges()[1].currentProgress, 2);
}

TEST_F(DelegateTest, PressesTheDiskRefusesAreKeptToldAndStoredWhenItTakesThemAgain)
{
    Preferences& store = world.preferences;
    store.setRetryDelays({60000}); // the next press is what stores them here
    int told = 0;
    world.notifications.observe(Preferences::writeProblemDidChange, &world.notifications, [&](const QVariantMap&) { ++told; });
    store.failNextWrites(2); // each press's first write
    press(Kind::keyDown);
    press(Kind::keyDown);
    ASSERT_TRUE(waitUntil([&] { return world.tracker.totalKeystrokes() == 2; }));
    EXPECT_TRUE(store.writeProblem());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(store.data("activityTrackerData").value_or(QByteArray()).contains("\"totalKeystrokes\":2"), true); // read back from memory
    // The settings' General page says what failed and that nothing is lost.
    delegate->openSettings();
    auto* pages = qvariant_cast<SettingsPages*>(delegate->settingsWindow()->rootObject()->property("pages"));
    ASSERT_TRUE(pages);
    EXPECT_TRUE(pages->general()->storeProblemText().startsWith("Your progress cannot be saved right now ("));
    // The disk takes writes again: the next write of anything stores everything, and that is told too.
    EXPECT_TRUE(store.setBool("anything", true));
    EXPECT_FALSE(store.writeProblem());
    EXPECT_EQ(told, 2);
    EXPECT_EQ(pages->general()->storeProblemText(), QString());
    ActivityTracker reopened{store, world.clock};
    EXPECT_EQ(reopened.totalKeystrokes(), 2);
}

TEST_F(DelegateTest, PressesMeantForOurOwnWindowsAreNotCounted)
{
    FloatingWindow* window = delegate->characterWindow();
    // A click on the character itself (inside its clickable region) is a click on our window.
    const QRect geometry = window->geometry();
    const QPoint onPill = geometry.topLeft() + QPoint(geometry.width() / 2, geometry.height() - 20);
    press(Kind::leftMouseDown, onPill);
    // The transparent corner lets the press through to whatever is below: that one counts.
    press(Kind::leftMouseDown, geometry.topLeft() + QPoint(2, 2));
    ASSERT_TRUE(waitUntil([&] { return world.tracker.totalClicks() == 1; }));
    runQueuedEvents();
    EXPECT_EQ(world.tracker.totalClicks(), 1);
    // Nor does a press on any other window of ours: the popover, a menu, the tray icon.
    QWindow popover;
    popover.setGeometry(40, 40, 200, 120);
    popover.show();
    ASSERT_TRUE(waitUntil([&] { return popover.isVisible(); }));
    press(Kind::leftMouseDown, QPoint(100, 100));
    press(Kind::rightMouseDown, QPoint(239, 159));
    runQueuedEvents();
    EXPECT_EQ(world.tracker.totalClicks(), 1);
    popover.hide();

    // While one of our windows has typing focus, presses are the user's input to it.
    ASSERT_TRUE(waitUntil([&] { return state() == State::idle; }));
    QWindow focused;
    focused.show();
    focused.requestActivate();
    if (!waitUntil([] { return QGuiApplication::focusWindow() != nullptr; }, 1000))
        GTEST_SKIP() << "this platform plugin gives no window focus";
    press(Kind::keyDown);
    runQueuedEvents();
    EXPECT_EQ(world.tracker.totalKeystrokes(), 0);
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
    EXPECT_EQ(ScreenCoordinates::fromQt(QRectF(popup->geometry())),
        WindowGeometry::popupFrame(window->frame(), *ScreenCoordinates::visibleFrame()));
    delegate->characterScene()->onSettingsPressed();
    EXPECT_FALSE(popup->isVisible());
    delegate->toggleCharacterPopup();
    EXPECT_EQ(delegate->characterPopupWindow(), popup); // made once, then reused

    if (!waitUntil([&] { return popup->isActive(); }, 1000))
        GTEST_SKIP() << "this platform plugin gives no window focus";
    QWindow other;
    other.show();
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
    delegate->setScreenReleaseDelay(50);
    delegate->toggleCharacterPopup();
    delegate->characterPopup()->setSelectedTab(CharacterPopup::PopupTab::friends);
    // Open, it stays.
    giveTimeForWhatMustNotHappen(150); // its release
    ASSERT_TRUE(delegate->characterPopupWindow());
    delegate->toggleCharacterPopup();
    EXPECT_TRUE(waitUntil([&] { return delegate->characterPopupWindow() == nullptr; }, 2000));
    delegate->toggleCharacterPopup();
    PopupWindow* popup = delegate->characterPopupWindow();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->status(), QQuickView::Ready);
    EXPECT_EQ(popup->rootObject()->property("popup").value<CharacterPopup*>(), delegate->characterPopup());
    EXPECT_EQ(delegate->characterPopup()->selectedTab(), CharacterPopup::PopupTab::friends);

    delegate->openSettings();
    delegate->settingsWindow()->close();
    EXPECT_TRUE(waitUntil([&] { return delegate->settingsWindow() == nullptr; }, 2000));
    delegate->openSettings();
    ASSERT_TRUE(delegate->settingsWindow());
    EXPECT_EQ(delegate->settingsWindow()->status(), QQuickView::Ready);
    EXPECT_EQ(delegate->settingsWindow()->size(), QSize(480, 420));

    delegate->togglePopover();
    delegate->togglePopover();
    EXPECT_TRUE(waitUntil([&] { return delegate->popoverWindow() == nullptr; }, 2000));
}

TEST_F(DelegateTest, TheWindowRemembersItsPlaceAndSizeAndRescalesTheScene)
{
    FloatingWindow* window = delegate->characterWindow();
    EXPECT_EQ(window->frame().size(), QSizeF(200, 200));
    window->setFrame(QRectF(123, 234, 200, 200));
    ASSERT_TRUE(waitUntil([&] { return world.preferences.number("windowPositionX") == 123.0; }));
    EXPECT_EQ(world.preferences.number("windowPositionY"), 234.0);

    double announced = 0;
    world.notifications.observe(
        "CharacterWindowDidResize", window, [&](const QVariantMap& info) { announced = info.value("size").toDouble(); });
    ResizeHandleView grip(*window, world.preferences, world.notifications);
    const QPointF corner = window->geometry().bottomRight();
    grip.press(corner);
    grip.drag(corner + QPointF(60, 20)); // right 60, down 20 in Qt's terms: up is negative there
    grip.release();
    EXPECT_EQ(announced, 240.0); // (60 + 20) / 2
    EXPECT_EQ(window->frame().width(), 240.0);
    EXPECT_EQ(world.preferences.number("windowSize"), 240.0);
    EXPECT_EQ(delegate->characterScene()->characterSprite()->baseScale(), 1.2);
    // The grip keeps the top edge, so the origin (the bottom-left corner) moved: it is saved too,
    // or the next launch would put the window 40 points off.
    EXPECT_EQ(window->frame().y(), 194.0);
    ASSERT_TRUE(waitUntil([&] { return world.preferences.number("windowPositionY") == 194.0; }));
    EXPECT_EQ(world.preferences.number("windowPositionX"), 123.0);
}

TEST_F(DelegateTest, TheClickMaskFollowsTheDrawnArt)
{
    // A fully opaque 32-pixel frame is drawn five times its size, 160 points, in the 180-point box.
    chooseSolidSkin("block_1", 32);
    const QRegion mask = delegate->characterWindow()->mask();
    const QPointF sprite = delegate->characterScene()->spritePosition();
    const QPoint centre(int(sprite.x()), int(200 - sprite.y()));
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
    for (QQuickItem* item : items) {
        if (item->property("breathing").isValid())
            character = item;
    }
    ASSERT_TRUE(character);
    ASSERT_TRUE(waitUntil([&] { return character->property("breathing").toBool(); }));
    const double baseScale = delegate->characterScene()->characterSprite()->baseScale();
    QList<double> drawnSides;
    QObject::connect(character, &QQuickItem::scaleChanged, character, [&] { drawnSides.append(160 * character->scale()); });
    runEventsFor(2000); // the span the drawn sizes are counted over: sixteen ticks of the breathing clock
    ASSERT_FALSE(drawnSides.isEmpty()) << "it breathes";
    EXPECT_LE(drawnSides.size(), 8) << "a tick that moves no pixel changes nothing";
    for (const double side : std::as_const(drawnSides)) {
        EXPECT_NEAR(side, std::round(side), 1e-6);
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
    EXPECT_FALSE(sprite->currentSkin() && sprite->currentSkin()->name == "late_one");
    for (const char* file : {"idle.png", "tap_left.png", "tap_right.png", "tap_both.png"}) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        image.save(skinFolder.filePath(file), "PNG");
    }
    world.skins.registerCustomSkin("late_one", skinFolder.path(), std::nullopt); // "SkinsDidChange"
    ASSERT_TRUE(sprite->currentSkin());
    EXPECT_EQ(sprite->currentSkin()->name, "late_one");
    EXPECT_TRUE(sprite->isUsingCustomSkin());
}

TEST_F(DelegateTest, ThePillIsOneUnbrokenShapeAtAnyScaleAndShowsThePoints)
{
    FloatingWindow* window = delegate->characterWindow();
    CharacterScene* scene = delegate->characterScene();
    world.rewards.addPoints(2345);
    EXPECT_TRUE(waitUntil([&] { return scene->pointsText() == "2.3K"; }));
    for (const double side : {150.0, 200.0, 260.0, 333.0}) {
        window->setFrame(QRectF(window->frame().topLeft(), QSizeF(side, side)));
        world.notifications.post("CharacterWindowDidResize", {{"size", side}});
        ASSERT_TRUE(waitUntil([&] { return window->rootObject()->height() == side; }));
        const QImage shot = window->grabWindow();
        const double s = scene->pillScale();
        const double ratio = shot.width() / double(window->width());
        // A row through the capsule above the menu mark and the text, from one rounded end to the
        // other, is the pill's fill throughout; a row through the middle bar of the menu mark is
        // the bar's colour from end to end. Pieces drawn apart would show as seams in both.
        const double centreX = scene->pillPosition().x();
        const double centreY = side - scene->pillPosition().y();
        const auto expectRow = [&](double y, double from, double to, QColor expected) {
            for (double x = from; x <= to; x += 0.5) {
                const QColor pixel = shot.pixelColor(int(x * ratio), int(y * ratio));
                ASSERT_NEAR(pixel.red(), expected.red(), 16) << "side " << side << " x " << x;
                ASSERT_NEAR(pixel.green(), expected.green(), 16) << "side " << side << " x " << x;
                ASSERT_NEAR(pixel.blue(), expected.blue(), 16) << "side " << side << " x " << x;
            }
        };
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
    EXPECT_EQ(sprite->frameSource(), QUrl::fromLocalFile(skinFolder.filePath("idle.png")));
    world.notifications.post("SkinDidChange", {{"skin", 7}}); // not a name: ignored
    EXPECT_EQ(sprite->currentSkinName(), "blue_one_1");
}

TEST_F(DelegateTest, ANewPlayerGetsOnlyTheWelcomeUntilItCompletes)
{
    AppWorld fresh("http://127.0.0.1:9");
    AppDelegate firstRun(fresh.delegateServices());
    testing::internal::CaptureStdout();
    firstRun.applicationDidFinishLaunching();
    const std::string output = testing::internal::GetCapturedStdout();
    for (const char* line : {"[DEBUG] Showing onboarding!", "[DEBUG] showOnboarding() called",
             "[DEBUG] Making onboarding window key and ordering front", "[DEBUG] Onboarding window should now be visible"})
        EXPECT_NE(output.find(line), std::string::npos) << line;
    ASSERT_TRUE(firstRun.onboardingWindow());
    EXPECT_EQ(firstRun.onboardingWindow()->title(), "Welcome to Flumbo Zomps");
    EXPECT_EQ(firstRun.onboardingWindow()->size(), QSize(400, 500));
    EXPECT_FALSE(firstRun.onboardingWindow()->flags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(firstRun.onboardingWindow()->status(), QQuickView::Ready);
    EXPECT_FALSE(firstRun.characterWindow()); // nothing else, and nothing is counted
    firstRun.handleGlobalEvent({InputEvent::Kind::keyDown, std::nullopt});
    runQueuedEvents();
    EXPECT_EQ(fresh.tracker.totalKeystrokes(), 0);

    testing::internal::CaptureStdout();
    firstRun.onboardingComplete();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(firstRun.onboardingWindow());
    EXPECT_TRUE(firstRun.characterWindow());
}

TEST_F(DelegateTest, RemoteWindowsFollowTheMemberListAndStayWhereTheyOpened)
{
    const RoomPlayer me = member(world.realtime.localPlayerId(), "Me");
    const RoomPlayer b = member("bbbbbbbb-1", "B");
    const RoomPlayer c = member("cccccccc-1", "C");
    testing::internal::CaptureStdout();
    delegate->updateRemotePlayerWindows({me, b, c});
    ASSERT_EQ(delegate->remotePlayers().count(), 2);
    const QRect placeOfC = delegate->remotePlayers().window(c.id)->geometry();
    EXPECT_TRUE(delegate->remotePlayers().window(b.id)->isVisible());
    EXPECT_EQ(delegate->remotePlayers().window(b.id)->frame().right(), delegate->characterWindow()->frame().left() - 20);
    EXPECT_TRUE(delegate->remotePlayers().window(c.id)->flags() & Qt::WindowDoesNotAcceptFocus);
    // Presses land on the name's own text, not on a band across the window.
    {
        FloatingWindow* window = delegate->remotePlayers().window(c.id);
        RemoteCharacterScene* scene = delegate->remotePlayers().scene(c.id);
        const int nameY = int(window->height() - scene->labelPosition().y());
        EXPECT_TRUE(window->mask().contains(QPoint(window->width() / 2, nameY)));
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
    windowOfC->setFrame(QRectF(visible.right() + 50, visible.top(), windowOfC->frame().width(), windowOfC->frame().height()));
    delegate->remotePlayers().keepOnScreen();
    EXPECT_TRUE(visible.contains(windowOfC->frame()));
    EXPECT_FALSE(windowOfC->frame().intersects(delegate->characterWindow()->frame().adjusted(0.5, 0.5, -0.5, -0.5)));

    // A crowded room shows twelve and says how many more there are.
    QList<RoomPlayer> crowd{me};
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
    delegate->setupMultiplayer();
    delegate->updateRemotePlayerWindows({member("bbbbbbbb-1", "B")});
    testing::internal::CaptureStdout();
    world.realtime.onRemoteEvent("bbbbbbbb-1", WumpetsEvent::tapRight);
    world.realtime.onRemoteEvent("nobody", WumpetsEvent::tapLeft);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(delegate->remotePlayers().scene("bbbbbbbb-1")->characterSprite()->currentState(), State::tapRight);
    EXPECT_NE(output.find("[CALLBACK] onRemoteEvent: player=bbbbbbbb-1, event=tapRight, sceneExists=true"), std::string::npos) << output;
    EXPECT_NE(output.find("[CALLBACK] onRemoteEvent: player=nobody, event=tapLeft, sceneExists=false"), std::string::npos) << output;
    world.realtime.onRemoteEvent("bbbbbbbb-1", WumpetsEvent::idle);
    EXPECT_EQ(delegate->remotePlayers().scene("bbbbbbbb-1")->characterSprite()->currentState(), State::idle);
}
