/*
 * Checks the player's own sprite and its scene against skins written into a temporary resource
 * folder. It covers how a selected skin resolves to full frames, the shipped cat, modular parts or
 * a coloured placeholder, and how taps hold their frame until a return timer fires. It also covers
 * what loading skins and hats changes on screen, and how the scene scales its sprite and points
 * pill to its size. Tap timing runs on a manual timer source, so each return is checked to the
 * millisecond without waiting. Each test launches the skin manager before building a sprite from
 * world.skins and the world's preferences.
 */
#include "Character/CharacterScene.h"
#include "EventWait.h"
#include "ManualTimerSource.h"
#include "SkinWorld.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using State = CharacterSprite::AnimationState;
using Presentation = CharacterSprite::Presentation;

// A resource folder with shipped skins drawn on the spot.
class SpriteTest : public testing::Test {
protected:
    // Creates Skins/<name> under the temporary resources and writes each listed file as an 8 x 8
    // PNG. The red value is 40 times the file's position, so the four frames of a full skin get
    // 40, 80, 120 and 160 and no two frames of one skin look alike.
    void writeSkin(const QString& name, const QStringList& files)
    {
        const QString folder = resources.filePath("Skins/" + name);
        // mkpath also creates the Skins folder itself, so the first skin written needs no other
        // setup.
        QDir().mkpath(folder);
        int shade = 0;
        for (const QString& file : files) {
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(QColor(40 * ++shade, 0, 0));
            image.save(folder + "/" + file, "PNG");
        }
    }
    // Deleted with its contents when the fixture is destroyed, so each test starts with no skins
    // on disk.
    QTemporaryDir resources;
    SkinWorld world{"http://127.0.0.1:9", "key", false}; // the sprite's own folder decides here
};

// The four frames of a full skin: idle plus one frame for each tap state.
const QStringList allFrames = {"idle.png", "tap_left.png", "tap_right.png", "tap_both.png"};

}

TEST_F(SpriteTest, ResolvesFramesThenTheCatThenAColouredPlaceholder)
{
    world.launchSkinManager();
    // With no skin folders at all, the sprite still reports the cat but draws a placeholder in an
    // orange body colour.
    CharacterSprite nothing(*world.skins, world.store.preferences(), resources.path());
    EXPECT_EQ(nothing.currentSkinName(), "cat");
    EXPECT_EQ(nothing.presentation(), Presentation::placeholder);
    EXPECT_EQ(nothing.bodyColor(), QColor(255, 149, 0));

    writeSkin("cat", allFrames);
    // A selected skin with no folder falls back to the cat, whose frames now exist, so the idle
    // frame comes from the cat's folder.
    world.store.preferences().setString("selectedSkin", "missing");
    CharacterSprite fallback(*world.skins, world.store.preferences(), resources.path());
    EXPECT_EQ(fallback.presentation(), Presentation::frames);
    EXPECT_TRUE(fallback.frameSource().toLocalFile().endsWith("Skins/cat/idle.png"));

    writeSkin("lonely", {"idle.png"});
    world.store.preferences().setString("selectedSkin", "lonely");
    CharacterSprite idleOnly(*world.skins, world.store.preferences(), resources.path());
    // A skin that ships only idle reuses its idle frame for every tap state.
    for (State state : {State::tapLeft, State::tapRight, State::tapBoth})
        EXPECT_EQ(idleOnly.frameFor(state), idleOnly.frameFor(State::idle));

    // Body and paw pieces without an idle frame make the sprite modular rather than frame-based.
    writeSkin("parts", {"body.png", "paw_left.png", "paw_right.png"});
    world.store.preferences().setString("selectedSkin", "parts");
    CharacterSprite modular(*world.skins, world.store.preferences(), resources.path());
    EXPECT_EQ(modular.presentation(), Presentation::modular);
}

TEST_F(SpriteTest, FastTypingStaysInTapFramesUntilAfterTheLastKey)
{
    writeSkin("cat", allFrames);
    world.launchSkinManager();
    ManualTimerSource timers;
    CharacterSprite sprite(*world.skins, world.store.preferences(), resources.path(), nullptr, timers);
    sprite.playTapLeft();
    EXPECT_EQ(sprite.currentState(), State::tapLeft);
    EXPECT_EQ(sprite.frameSource(), sprite.frameFor(State::tapLeft));
    bool right = true;
    // Ten taps 60 ms apart, alternating paws. Each tap leaves a return pending, and no gap is long
    // enough for the sprite to drop to idle between keys.
    for (int key = 0; key < 10; ++key) {
        timers.advance(60); // a key every 60 ms
        ASSERT_NE(sprite.currentState(), State::idle) << key;
        right ? sprite.playTapRight() : sprite.playTapLeft();
        right = !right;
        EXPECT_TRUE(sprite.isReturnPending());
    }
    // The return is counted from the last tap: one millisecond short of shortReturnMs the tap
    // frame still shows, and the next millisecond switches to idle.
    timers.advance(CharacterSprite::shortReturnMs - 1);
    EXPECT_NE(sprite.currentState(), State::idle);
    timers.advance(1);
    EXPECT_EQ(sprite.currentState(), State::idle);
    EXPECT_EQ(sprite.frameSource(), sprite.frameFor(State::idle));
}

TEST_F(SpriteTest, APawStrikeReturnsAfterTheStrikeAndALongerPause)
{
    world.launchSkinManager();
    ManualTimerSource timers;
    CharacterSprite sprite(*world.skins, world.store.preferences(), resources.path(), nullptr, timers); // placeholder
    QList<State> strikes;
    QObject::connect(&sprite, &CharacterSprite::pawStrike, [&](State tap) { strikes.append(tap); });
    // Tapping both paws emits pawStrike once, carrying the tap state.
    sprite.playTapBoth();
    EXPECT_EQ(strikes, QList<State>{State::tapBoth});
    // A strike holds tapBoth for strikeMs plus longReturnMs in total. One millisecond earlier it
    // is still striking, and the final millisecond returns it to idle.
    timers.advance(CharacterSprite::strikeMs + CharacterSprite::longReturnMs - 1);
    EXPECT_EQ(sprite.currentState(), State::tapBoth);
    timers.advance(1);
    EXPECT_EQ(sprite.currentState(), State::idle);
}

TEST_F(SpriteTest, SwitchingSkinsShowsCachedSkinsAndKeepsTheLookForUnknownOnes)
{
    writeSkin("cat", allFrames);
    SkinManager& skins = world.launchSkinManager();
    QTemporaryDir custom;
    for (const QString& file : allFrames) {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::green);
        image.save(custom.filePath(file), "PNG");
    }
    // A custom skin whose four frames are plain green, registered under its own name in its own
    // folder.
    skins.registerCustomSkin("green_one_1", custom.path(), std::nullopt);
    CharacterSprite sprite(skins, world.store.preferences(), resources.path());
    sprite.playTapLeft();
    // Loading a known skin mid-tap goes straight to idle and cancels the tap's pending return.
    sprite.loadSkin("green_one_1");
    EXPECT_EQ(sprite.currentState(), State::idle);
    EXPECT_EQ(sprite.frameSource(), QUrl::fromLocalFile(custom.filePath("idle.png")));
    EXPECT_FALSE(sprite.isReturnPending());

    // An unknown name becomes the current skin name, but the green frames already shown stay on
    // screen.
    sprite.loadSkin("nobody-has-this");
    EXPECT_EQ(sprite.frameSource(), QUrl::fromLocalFile(custom.filePath("idle.png")));
    EXPECT_EQ(sprite.currentSkinName(), "nobody-has-this");

    // A second hat replaces the first; nullopt removes it, leaving an empty hat source.
    sprite.equipHat(QUrl("file:///hat.png"));
    sprite.equipHat(QUrl("file:///other.png"));
    EXPECT_EQ(sprite.hatSource(), QUrl("file:///other.png"));
    sprite.equipHat(std::nullopt);
    EXPECT_TRUE(sprite.hatSource().isEmpty());
}

TEST(CharacterSceneFormat, PointsUseKAndMAtTheirThresholds)
{
    // Values under 1000 print as they are, negatives included. From 1000 to 9999 they get one
    // decimal and K, so 9999 rounds to 10.0K. From 10000 they get whole thousands, so 15400 gives
    // 15K and 999999 rounds up to 1000K without switching to M. From a million they get one
    // decimal and M.
    const std::pair<qint64, const char*> cases[] = {{0, "0"}, {-5, "-5"}, {999, "999"}, {1000, "1.0K"}, {2345, "2.3K"}, {9999, "10.0K"},
        {10000, "10K"}, {15400, "15K"}, {999999, "1000K"}, {1000000, "1.0M"}, {1500000, "1.5M"}};
    for (const auto& [points, text] : cases)
        EXPECT_EQ(CharacterScene::formatPoints(points), QString::fromUtf8(text)) << points;
}

TEST_F(SpriteTest, TheSceneIsLaidOutForItsSizeAndOpensThePillNearby)
{
    // At the 200 x 200 base size the scale is 1. Scale is the side over 200, so 100 gives 0.5 and
    // 300 gives 1.5, and the sprite's position scales with it: 115 x 1.5 = 172.5.
    CharacterScene base(QSizeF(200, 200), world.launchSkinManager(), world.store.preferences(), resources.path());
    EXPECT_EQ(base.characterSprite()->baseScale(), 1.0);
    EXPECT_EQ(base.spritePosition(), QPointF(100, 115));
    EXPECT_EQ(base.pillPosition(), QPointF(100, 20));
    // A stored size other than the base one is laid out at creation, not drawn at scale 1.
    CharacterScene small(QSizeF(100, 100), world.launchSkinManager(), world.store.preferences(), resources.path());
    EXPECT_EQ(small.characterSprite()->baseScale(), 0.5);
    EXPECT_EQ(small.pillScale(), 0.5);
    CharacterScene scene(QSizeF(300, 300), world.launchSkinManager(), world.store.preferences(), resources.path());
    EXPECT_EQ(scene.characterSprite()->baseScale(), 1.5);
    EXPECT_EQ(scene.spritePosition(), QPointF(150, 172.5));
    EXPECT_EQ(scene.pillPosition(), QPointF(150, 37.5));
    EXPECT_EQ(scene.pillScale(), 1.5);

    int opened = 0;
    scene.onSettingsPressed = [&] { ++opened; };
    // A press 49 units right of the pill centre opens settings and reports handled. One 50 units
    // below the centre does not, so onSettingsPressed runs exactly once.
    EXPECT_TRUE(scene.mouseDown(QPointF(150 + 49, 37.5)));
    EXPECT_FALSE(scene.mouseDown(QPointF(150, 37.5 + 50)));
    EXPECT_EQ(opened, 1);

    EXPECT_EQ(scene.pointsText(), "0");
    // showPoints formats through formatPoints, so 2345 shows as 2.3K.
    scene.showPoints(2345);
    EXPECT_EQ(scene.pointsText(), "2.3K");

    // A rescale during a tap does not restart idle.
    scene.characterSprite()->playTapLeft();
    scene.updateScale(QSizeF(200, 200));
    EXPECT_NE(scene.characterSprite()->currentState(), State::idle);
    // The tap keeps playing while the new size brings the sprite's scale back to 1.
    EXPECT_EQ(scene.characterSprite()->baseScale(), 1.0);
}
