#include "EventWait.h"
#include "Platform/Input/KeyRepeat.h"

#include <gtest/gtest.h>

namespace {

// Short delays keep the test quick; the counts are judged with room to spare, never by the clock.
class KeyRepeatTest : public testing::Test {
protected:
    void SetUp() override
    {
        KeyRepeat::Settings settings;
        settings.delayMs = 60;
        settings.intervalMs = 15;
        settings.repeatingKeys.set(38).set(40); // "a" and "d"; 50 (a shift key) does not repeat
        repeat.setSettings(settings);
    }
    // Repeats that arrive within the next ms milliseconds.
    int repeatsWithin(int ms)
    {
        const int before = repeats;
        runEventsFor(ms);
        return repeats - before;
    }

    int repeats = 0;
    KeyRepeat repeat{[this] { ++repeats; }};
};

}

TEST_F(KeyRepeatTest, AHeldKeyRepeatsAfterTheDelayUntilItIsReleased)
{
    repeat.press(38);
    EXPECT_EQ(repeatsWithin(30), 0); // still within the delay
    ASSERT_TRUE(waitUntil([&] { return repeats >= 4; }, 2000));
    repeat.release(38);
    EXPECT_EQ(repeatsWithin(80), 0);
}

TEST_F(KeyRepeatTest, FollowsTheLastRepeatingKeyLikeTheServer)
{
    repeat.press(38);
    ASSERT_TRUE(waitUntil([&] { return repeats >= 2; }, 2000));
    repeat.press(50); // a modifier: the repeat of "a" goes on
    EXPECT_GT(repeatsWithin(80), 0);
    repeat.press(40); // "d" takes over; releasing "a" now changes nothing
    repeat.release(38);
    EXPECT_GT(repeatsWithin(120), 0);
    repeat.release(40); // and "a" does not resume
    EXPECT_EQ(repeatsWithin(120), 0);
}

TEST_F(KeyRepeatTest, NothingRepeatsWhenRepeatIsOffOrTheKeyDoesNotRepeat)
{
    repeat.press(50);
    EXPECT_EQ(repeatsWithin(120), 0);
    repeat.release(50);
    repeat.press(38);
    KeyRepeat::Settings off;
    off.enabled = false;
    repeat.setSettings(off); // switched off while a key is held
    EXPECT_EQ(repeatsWithin(120), 0);
    repeat.press(38);
    EXPECT_EQ(repeatsWithin(120), 0);
}
