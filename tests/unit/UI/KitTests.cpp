/*
 * Tests the QML kit and the helpers behind it. A gallery of buttons and labels is built in a
 * QQuickView and probed through QAccessible, key events and the item tree. Theme colours, contrast
 * ratios and fonts, PixelImage's saturation, BreathClock's join and leave counting, and the
 * accessible rectangle of a scaled item are each tested separately. Tests that change the
 * application palette restore the one they found, and the shared Theme is expected to follow back.
 */
#include "EventWait.h"
#include "UI/Character/BreathClock.h"
#include "UI/Kit/Theme.h"

#include <QAccessible>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <gtest/gtest.h>

namespace {

// A gallery of the kit's pieces, the way a screen puts them together.
const QByteArray gallery = R"qml(
import QtQuick
import Wumpets
Rectangle {
    width: 320; height: 230
    color: Theme.windowBackground
    property int equipped: 0
    Column {
        x: 12; y: 12; width: 296; spacing: 10
        SectionLabel { width: parent.width; text: "Loot Box" }
        StyledText { text: "Paw Points"; textStyle: "title2"; weight: Font.Bold }
        Row {
            spacing: 8
            KitButton { objectName: "equip"; text: "Equip Now"; symbol: "checkmark.circle.fill"; look: "borderedProminent"; tint: Theme.purple; onClicked: equipped++ }
            KitButton { objectName: "close"; text: "Close" }
            KitButton { objectName: "refresh"; symbol: "arrow.clockwise"; tooltip: "Refresh cloud skins"; look: "borderless" }
        }
        Row {
            spacing: 8
            KitButton { objectName: "plain"; text: "Plain"; look: "plain"; tint: Theme.orange }
            KitButton { objectName: "disabled"; text: "Redeem"; look: "borderedProminent"; tint: Theme.green; enabled: false; onClicked: equipped += 100 }
        }
        KitButton { text: "Leave Room"; symbol: "rectangle.portrait.and.arrow.right"; fillWidth: true; width: parent.width }
    }
}
)qml";

// Builds the gallery in its own view for each test; show must run before child, because child
// reads root.
class KitTest : public testing::Test {
protected:
    void show()
    {
        // Clearing to transparent leaves only the gallery's own Rectangle painting the window, in
        // both palettes.
        view.setColor(Qt::transparent);
        // The module's QML types are found through its qmldir in the resources.
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // The qrc URL gives the in-memory source a location, so its imports resolve like those of
        // files under qrc:/.
        QQmlComponent component(view.engine());
        component.setData(gallery, QUrl(QStringLiteral("qrc:/gallery.qml")));
        // create returns null when the QML has errors, and the assertion then prints the
        // component's error text.
        root = qobject_cast<QQuickItem*>(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        // Hands the already created item to the view instead of loading a URL.
        view.setContent(QUrl(), nullptr, root);
        view.resize(320, 230);
        view.show();
        // Focus, key events and grabs need a window that is actually shown, so the test waits for
        // exposure.
        ASSERT_TRUE(waitUntil([&] { return view.isExposed(); }));
    }
    // Searches the whole tree under root by objectName and gives null when no item has that name.
    QQuickItem* child(const char* name) const { return root->findChild<QQuickItem*>(QString::fromUtf8(name)); }
    void shoot(const QString& name)
    {
        // Screenshots are saved only when WUMPETS_SHOTS names a directory, as <dir>/<name>.png;
        // otherwise nothing is written.
        if (!qEnvironmentVariableIsEmpty("WUMPETS_SHOTS"))
            view.grabWindow().save(qEnvironmentVariable("WUMPETS_SHOTS") + "/" + name + ".png");
    }

    // Owns the root item once setContent has handed it over.
    QQuickView view;
    QQuickItem* root = nullptr;
};

}

// Uses the gallery's equipped counter to see which onClicked handlers ran: equip adds 1, disabled
// adds 100.
TEST_F(KitTest, ButtonsAreNamedAndAnswerTheKeyboardButNotWhenDisabled)
{
    show();
    // What a screen reader (and the end-to-end tests) find each button by.
    const auto accessible = [&](const char* name) { return QAccessible::queryAccessibleInterface(child(name)); };
    ASSERT_TRUE(accessible("equip"));
    // A labelled button is announced by its text.
    EXPECT_EQ(accessible("equip")->text(QAccessible::Name), "Equip Now");
    EXPECT_EQ(accessible("equip")->role(), QAccessible::Button);
    EXPECT_EQ(accessible("refresh")->text(QAccessible::Name), "Refresh cloud skins"); // a symbol alone: its tooltip
    QQuickItem* equip = child("equip");
    // Tab focus is the kind of focus that shows a focus ring, as a keyboard user would give it.
    equip->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return equip->hasActiveFocus(); }));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    // Return on the focused, enabled button ran its onClicked exactly once.
    EXPECT_EQ(root->property("equipped").toInt(), 1);
    QQuickItem* disabled = child("disabled");
    disabled->forceActiveFocus(Qt::TabFocusReason);
    // The same key event is sent again, now with the disabled button focused.
    QCoreApplication::sendEvent(&view, &press);
    // The count must still be 1: neither the disabled button's +100 nor a second press of equip
    // has run.
    EXPECT_EQ(root->property("equipped").toInt(), 1);
    // A screen reader hears which buttons cannot be pressed.
    EXPECT_TRUE(accessible("disabled")->state().disabled);
    EXPECT_FALSE(accessible("equip")->state().disabled);
    // Every look shows the focus ring, a plain button's too.
    QQuickItem* plain = child("plain");
    plain->forceActiveFocus(Qt::TabFocusReason);
    // The ring is looked up by objectName inside the button, so it must keep that name.
    QQuickItem* ring = plain->findChild<QQuickItem*>("focusRing");
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    // Saved with the desktop's own palette; the dark shot comes from the next test.
    shoot("kit-light");
}

TEST_F(KitTest, TheThemeFollowsTheDesktopPalette)
{
    // Kept so the palette can be restored, and the shared Theme returned to light, for later
    // tests.
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    // Only these roles are changed; the Theme is expected to judge darkness and text colour from
    // them.
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a)); // a dark desktop's fields and cards
    int changes = 0;
    QObject counting; // ends the connection with the test, before `changes` goes
    QObject::connect(&Theme::shared(), &Theme::changed, &counting, [&] { ++changes; });
    // The Theme must hear of the palette change by itself and emit changed at least once.
    QGuiApplication::setPalette(dark);
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(Theme::shared().isDark());
    // Tints depend on the palette: purple is 0xBF5AF2 when dark and 0xAF52DE when light, as the
    // end of the test checks.
    EXPECT_EQ(Theme::shared().purple(), QColor(0xBF5AF2));
    // Primary text follows the palette's WindowText.
    EXPECT_EQ(Theme::shared().primary(), QColor(0xf0, 0xf0, 0xf0));
    // The gallery is built only now, so it starts out with the dark colours already in place.
    show();
    shoot("kit-dark");
    QGuiApplication::setPalette(original);
    EXPECT_FALSE(Theme::shared().isDark());
    EXPECT_EQ(Theme::shared().purple(), QColor(0xAF52DE));
}

TEST(Theme, TextOnButtonsAndBadgesReadsAtFourAndAHalfToOneInBothPalettes)
{
    // Contrast ratios run from 1 for equal colours up to 21 for white against black.
    EXPECT_NEAR(Theme::contrast(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_NEAR(Theme::contrast(Qt::white, QColor(0xFFCC00)), 1.5, 0.05); // white on mythic yellow
    // White on this yellow reads at only about 1.5, so textOn has to choose black.
    EXPECT_EQ(Theme::textOn(QColor(0xFFCC00)), QColor(Qt::black));
    EXPECT_EQ(Theme::legible(Qt::black, Qt::white), QColor(Qt::black)); // ink that reads is kept

    const QPalette original = QGuiApplication::palette();
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xEC, 0xEC, 0xEC));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    const Theme& theme = Theme::shared();
    // Every check runs once under a light palette and once under a dark one, because the Theme's
    // colours depend on the palette.
    for (const auto& [paletteName, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        QGuiApplication::setPalette(palette);
        // The tint table is filled after the palette is set, so it holds that palette's colours.
        const struct {
            const char* name;
            QColor colour;
        } tints[]
            = {{"gray", theme.gray()}, {"green", theme.green()}, {"mint", theme.mint()}, {"blue", theme.blue()}, {"cyan", theme.cyan()},
                {"purple", theme.purple()}, {"pink", theme.pink()}, {"yellow", theme.yellow()}, {"orange", theme.orange()},
                {"red", theme.red()}, {"indigo", theme.indigo()}, {"brown", theme.brown()}, {"accent", theme.accent()}};
        for (const auto& tint : tints) {
            // Names the palette and the tint in any failure inside the loop.
            SCOPED_TRACE(std::string(paletteName) + " " + tint.name);
            // A filled button or badge of the tint, and the tint as text on the window and on a card.
            EXPECT_GE(Theme::contrast(Theme::textOn(tint.colour), tint.colour), Theme::minimumTextContrast);
            // legible may adjust the tint so that it reads both on the window and on a control's
            // background.
            for (const QColor& ground : {theme.windowBackground(), theme.controlBackground()})
                EXPECT_GE(Theme::contrast(Theme::legible(tint.colour, ground), ground), Theme::minimumTextContrast);
        }
        // A bordered button's text, and the secondary text of captions.
        EXPECT_GE(Theme::contrast(theme.primary(), theme.controlBackground()), Theme::minimumTextContrast) << paletteName;
        // Caption text is checked against the window background, where it is drawn.
        EXPECT_GE(Theme::contrast(theme.secondary(), theme.windowBackground()), Theme::minimumTextContrast) << paletteName;
    }
    // Puts the desktop's palette back for the tests that follow.
    QGuiApplication::setPalette(original);
}

TEST(Theme, TextStylesHaveTheirSizesAndWeights)
{
    // Expected pixel size and weight for each style name; an unknown name falls back to body's 13
    // px at normal weight.
    const struct {
        const char* style;
        int size;
        QFont::Weight weight;
    } styles[] = {{"title", 22, QFont::Normal}, {"title2", 17, QFont::Normal}, {"title3", 15, QFont::Normal},
        {"headline", 13, QFont::DemiBold}, {"subheadline", 11, QFont::Normal}, {"body", 13, QFont::Normal}, {"caption", 10, QFont::Normal},
        {"caption2", 10, QFont::Light}, {"no such style", 13, QFont::Normal}};
    for (const auto& style : styles) {
        const QFont font = Theme::shared().font(QString::fromUtf8(style.style));
        EXPECT_EQ(font.pixelSize(), style.size) << style.style;
        EXPECT_EQ(font.weight(), style.weight) << style.style;
    }
    // An explicit weight overrides the style's own weight.
    EXPECT_EQ(Theme::shared().font("body", "default", QFont::Bold).weight(), QFont::Bold);
    // QFontInfo reports the font actually resolved, so this checks that the monospaced design
    // gives a fixed-pitch face.
    EXPECT_TRUE(QFontInfo(Theme::shared().font("body", "monospaced")).fixedPitch());
}

TEST(PixelImage, ALockedSkinKeepsTheSaturationItIsGiven)
{
    // A red picture drawn whole, at 30 % saturation (a locked card) and at none (a locked cell).
    QImage red(4, 4, QImage::Format_ARGB32);
    // A 4 by 4 picture is stretched to each 20 by 20 cell. The cells sit at x 0–20, 20–40 and
    // 40–60, and each is sampled at its centre: x 10, 30 and 50 at y 10.
    red.fill(QColor(0xE0, 0x20, 0x20));
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setInitialProperties({{"picture", red}});
    QQmlComponent component(view.engine());
    component.setData(R"qml(
import QtQuick
import Wumpets
Row {
    property var picture
    PixelImage { width: 20; height: 20; image: picture }
    PixelImage { width: 20; height: 20; image: picture; saturation: 0.3 }
    PixelImage { width: 20; height: 20; image: picture; saturation: 0 }
}
)qml",
        QUrl(QStringLiteral("qrc:/pixels.qml")));
    // The picture reaches the Row as an initial property, before the PixelImages bind to it.
    auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"picture", red}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    view.setContent(QUrl(), nullptr, root);
    view.resize(60, 20);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.isExposed(); }));
    // Lets queued work run before the grab, so the images are drawn.
    runQueuedEvents();
    const QImage shot = view.grabWindow();
    const auto saturationAt = [&](int x) { return shot.pixelColor(x, 10).hsvSaturationF(); };
    // At full saturation the red keeps most of its colour.
    EXPECT_GT(saturationAt(10), 0.8);
    // Some colour is left, a good deal less than the whole.
    EXPECT_GT(saturationAt(30), 0.15);
    // At 0.3 the colour must sit between 0.15 and 60 % of the full cell's saturation.
    EXPECT_LT(saturationAt(30), 0.6 * saturationAt(10));
    // At 0 the cell is grey.
    EXPECT_LT(saturationAt(50), 0.02);
}

TEST(BreathClock, BreathesWhileOneCharacterDoesAndRestsWhenNoneDoes)
{
    // The clock is shared across the process, so the test first makes sure nothing has left it
    // running.
    BreathClock& clock = BreathClock::shared();
    ASSERT_EQ(clock.breath(), 1.0);
    clock.join();
    clock.join(); // a second character shares the same breath
    // Breathing moves the value just above 1.0, by at most 0.02.
    EXPECT_TRUE(waitUntil([&] { return clock.breath() > 1.0; }, 2000));
    EXPECT_LE(clock.breath(), 1.02);
    clock.leave();
    // The last value is captured first, so only a change after the first leave counts as breathing
    // for the remaining character.
    EXPECT_TRUE(waitUntil([&, last = clock.breath()] { return clock.breath() != last; }, 2000)) << "still breathing for the other";
    clock.leave();
    // The last leave puts the value back to exactly 1.0 at once.
    EXPECT_EQ(clock.breath(), 1.0);
    giveTimeForWhatMustNotHappen(300); // a tick
    EXPECT_EQ(clock.breath(), 1.0); // stopped: nothing to wake for
    // Leaving more often than joining must not leave the count below zero in any way that shows.
    clock.leave(); // one leave too many changes nothing
    EXPECT_EQ(clock.breath(), 1.0);
}

TEST(AccessibleControl, AScreenReaderIsToldWhereAnItemIsDrawnThroughAScale)
{
    // As the popup draws the box: a screen laid out larger and drawn at 0.6 of its size.
    QQuickView view;
    // No import path is added here, because the QML uses QtQuick alone.
    QQmlComponent component(view.engine());
    component.setData(R"qml(
import QtQuick
Item {
    width: 300; height: 300
    Item {
        x: 20; y: 10; width: 500; height: 500
        scale: 0.6
        transformOrigin: Item.TopLeft
        Rectangle {
            objectName: "box"; x: 100; y: 50; width: 200; height: 100
            Accessible.role: Accessible.Button
            Accessible.name: "Open the loot box"
        }
    }
}
)qml",
        QUrl(QStringLiteral("qrc:/scaled.qml")));
    auto* root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    view.setContent(QUrl(), nullptr, root);
    // Moving the window away from the origin makes the screen position part of the check.
    view.setPosition(40, 30);
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.isExposed(); }));
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(root->findChild<QQuickItem*>(QStringLiteral("box")));
    ASSERT_TRUE(box);
    const QPoint window = view.mapToGlobal(QPoint(0, 0));
    // With a top-left origin and a scale of 0.6, the box's (100, 50) becomes (60, 30) inside the
    // parent at (20, 10), giving (80, 40). Its 200 by 100 size becomes 120 by 60, all offset by
    // the window's screen position.
    EXPECT_EQ(box->rect(), QRect(window + QPoint(20 + 60, 10 + 30), QSize(120, 60)));
}
