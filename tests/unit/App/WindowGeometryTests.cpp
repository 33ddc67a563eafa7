/*
 * Checks, with fixed rectangles and no real windows, the placement rules computed by
 * WindowGeometry and ScreenCoordinates. These cover the first-launch frame, the resize grip, the
 * popup beside the character, moving a frame onto a visible screen, and the slots for remote
 * players' windows. Most cases use bottom-left coordinates, where y grows upwards and a frame's
 * top edge is y + height. Table-driven cases carry a label that is printed on failure, so a
 * failing case names itself.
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

// Where each window of ours goes: on which screen, beside what, within which limits.
TEST(WindowGeometry, FirstLaunchSitsFiftyPointsInFromTheBottomRight)
{
    const QRectF visible(0, 40, 1280, 760);
    // The visible frame's bottom edge is at y 40, and a zero size gives the 200-point default, so
    // x = 1280 - 200 - 50 = 1030 and y = 40 + 50 = 90.
    EXPECT_EQ(WindowGeometry::initialFrame(0, 0, 0, visible), QRectF(1280 - 200 - 50, 40 + 50, 200, 200));
    // A negative size also falls back to 200, and with no visible frame a 1920-wide area from the
    // origin is used: x = 1920 - 250 = 1670, y = 50.
    EXPECT_EQ(WindowGeometry::initialFrame(-3, 0, 0, std::nullopt), QRectF(1920 - 250, 50, 200, 200));
    // Stored values are used as they are, except an exact 0, which means "not set".
    EXPECT_EQ(WindowGeometry::initialFrame(300, -500, 7, visible), QRectF(-500, 7, 300, 300));
    // Only x is 0 here, so only x is recomputed for the 300 size (1280 - 300 - 50 = 930), while y
    // keeps its stored 7.
    EXPECT_EQ(WindowGeometry::initialFrame(300, 0, 7, visible).x(), 1280 - 300 - 50);
}

TEST(WindowGeometry, TheGripResizesAroundTheTopLeftCornerWithinLimits)
{
    // The grip is pressed at (300, 100), the bottom-right corner in bottom-left coordinates.
    // Dragging right grows the frame and dragging up shrinks it, by half the difference.
    const QRectF start(100, 100, 200, 200);
    const QPointF press(300, 100);
    const QRectF grown = WindowGeometry::resized(start, press, press + QPointF(60, 20));
    // The side grows by (60 - 20) / 2 = 20 to 220; x stays 100 and y drops from 100 to 80, so the
    // top edge stays at 300.
    EXPECT_EQ(grown, QRectF(100, 80, 220, 220)); // (60 - 20) / 2 = 20 more
    EXPECT_EQ(grown.y() + grown.height(), start.y() + start.height()); // the top edge stays
    // Extreme drags clamp the side to 400 points at most and, dragged the other way, to 100 at
    // least.
    EXPECT_EQ(WindowGeometry::resized(start, press, press + QPointF(2000, -2000)).width(), 400);
    EXPECT_EQ(WindowGeometry::resized(start, press, press + QPointF(-2000, 2000)).width(), 100);
    // Mirroring to Qt's coordinates and back is exact.
    EXPECT_EQ(ScreenCoordinates::fromQt(ScreenCoordinates::toQt(grown, 800), 800), grown);
    // The rectangle is mirrored against an 800-high primary screen: y' = 800 - 20 - 100 = 680.
    EXPECT_EQ(ScreenCoordinates::toQt(QRectF(10, 20, 100, 100), 800), QRectF(10, 680, 100, 100));
}

TEST(WindowGeometry, ThePopupOpensBesideTheCharacterInsideTheScreen)
{
    // Bottom-left coordinates: y grows upwards; the visible frame leaves a 40-point panel below.
    const QRectF visible(0, 40, 1280, 760);
    // The popup is 300 x 420. With room, it sits 10 points left of the character (1030 - 310 =
    // 720) and is centred on the character's middle (400 - 210 = 190). At the left edge it goes 10
    // points right instead (100 + 200 + 10 = 310). Vertically it stays 10 points inside the
    // visible frame: 40 + 10 = 50 at the bottom and 800 - 10 - 420 = 370 at the top.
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
    for (const auto& c : cases)
        EXPECT_EQ(WindowGeometry::popupFrame(c.character, visible), c.popup) << c.where;
}

TEST(WindowGeometry, EveryWindowGoesOntoAScreenItCanBeSeenOn)
{
    // Bottom-left coordinates (y grows upwards), mirrored around the primary screen's bottom.
    const QList<QRectF> one{QRectF(0, 40, 1280, 760)};
    // The second screen spans y -280 to 800, reaching below the first screen's bottom at 0.
    const QList<QRectF> sideBySide{QRectF(0, 0, 1280, 800), QRectF(1280, -280, 1920, 1080)};
    const QList<QRectF> stacked{QRectF(0, 0, 1280, 800), QRectF(0, 800, 1280, 1024)};
    // The left screen lies at negative x, from -1280 to 0, and starts 100 points up.
    const QList<QRectF> negativeOrigin{QRectF(0, 0, 1920, 1080), QRectF(-1280, 100, 1280, 1024)};
    // A 2x screen of 2560 x 1440 pixels is 1280 x 720 points; the next one starts at its pixel edge.
    const QList<QRectF> mixedScales{QRectF(0, 0, 1280, 720), QRectF(2560, -360, 1920, 1080)};
    // An off-screen frame goes to the screen holding most of it, then is clamped inside with no
    // margin. On one screen, (3000, 1400) becomes (1280 - 200, 800 - 200) = (1080, 600). Across
    // the side-by-side pair, 80 points lie on the first screen and 120 on the second, so x becomes
    // 1280. In the mixed-scales gap, the frame at 1800 is 520 from the first screen and 560 from
    // the second, so it goes to 1080. A 400-high frame on a 300-high screen keeps its top on the
    // screen's top, giving y = 300 - 400 = -100.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QRectF placed = WindowGeometry::onScreen(c.frame, c.screens);
        EXPECT_EQ(placed, c.placed);
        // With no screens, screenOf has nothing to return, so the follow-on checks are skipped.
        if (c.screens.isEmpty())
            continue;
        // The popup and the room's characters go on the character's own screen.
        const QRectF screen = *WindowGeometry::screenOf(placed, c.screens);
        // A frame taller than its screen cannot be contained, as with the 400 x 400 frame on the
        // 300-high screen.
        EXPECT_TRUE(screen.contains(placed) || placed.height() > screen.height());
        // Only screens of at least 800 x 500 must hold the popup and a remote slot; the 800 x 300
        // screen is exempt.
        if (screen.width() >= 800 && screen.height() >= 500) {
            EXPECT_TRUE(screen.contains(WindowGeometry::popupFrame(placed, screen)));
            // With index 0 and only the character taken, the first remote window must fit on the
            // character's own screen.
            const std::optional<QRectF> member = WindowGeometry::remoteWindowSlot(placed, 200, 0, screen, {placed});
            ASSERT_TRUE(member);
            EXPECT_TRUE(screen.contains(*member));
        }
    }
}

TEST(RemoteWindowPlacement, EveryShownWindowIsOnTheScreenAndApartThroughJoinsAndLeaves)
{
    const double side = 200;
    // Four screen sizes, each with 30 points cut from the top of the visible frame, are combined
    // with three character positions: near the left edge, centred, and 50 points from the right
    // edge.
    for (const QSizeF screen : {QSizeF(800, 600), QSizeF(1280, 800), QSizeF(1920, 1080), QSizeF(3840, 2160)}) {
        const QRectF visible(0, 0, screen.width(), screen.height() - 30);
        for (const double characterX : {10.0, screen.width() / 2 - side / 2, screen.width() - side - 50}) {
            SCOPED_TRACE(QStringLiteral("%1 x %2, character at %3").arg(screen.width()).arg(screen.height()).arg(characterX).toStdString());
            const QRectF character(characterX, 50, side, side);
            QList<QRectF> members; // the shown windows, in the order of the room's list
            // Each join asks for index members.size(), with every shown window plus the character
            // taken. The slot must lie inside the visible frame and, once shrunk by half a point
            // on each side, overlap none of them, so shared edges pass. It returns false when no
            // slot is given.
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
            // From 1280 points wide, all twelve must fit; narrower screens may refuse some.
            if (screen.width() >= 1280) {
                EXPECT_EQ(shown, 12);
            }
            // On the 3840 screen, with the character centred or at the right, the first slot
            // equals remoteWindowFrame's usual place.
            if (screen.width() == 3840 && characterX > 1000) { // the usual place, while it fits
                EXPECT_EQ(members.first(), WindowGeometry::remoteWindowFrame(character, side, 0, visible));
            }
            // Three leave and three join: the newcomers fill the places left, on no one else.
            for (const int leaver : {7, 4, 1}) {
                if (leaver < members.size())
                    members.removeAt(leaver);
            }
            // The newcomers ask with indexes taken from the reduced count, and join still requires
            // each inside the screen and apart from everyone.
            for (int i = 0; i < 3; ++i)
                join();
        }
    }
}

TEST(RemoteWindowPlacement, LeftOfTheCharacterOrRightAtTheScreensLeftEdge)
{
    // The first window sits 20 points left of the character (1000 - 220 = 780) and each next one
    // 220 further left (560). For a character at x 10, the first sits flush at its right edge
    // (210) and the next 220 further right (430). With no character, the frame is (100, 100, 200,
    // 200) whatever the index.
    const QRectF visible(0, 0, 1280, 770);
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
    for (const auto& c : cases)
        EXPECT_EQ(WindowGeometry::remoteWindowFrame(c.character, 200, c.index, visible), c.frame) << c.where;
}
