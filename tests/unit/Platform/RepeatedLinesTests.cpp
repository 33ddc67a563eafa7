/*
 * Checks that RepeatedLines, driven by an injected clock, prints each kind of line at most once a
 * second and appends the count held back since that kind last printed. It also checks that kinds
 * beyond maxKinds are still printed when first seen.
 */
#include "Platform/RepeatedLines.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(RepeatedLines, EachKindShowsOnceASecondWithTheCountOfThoseLeftOut)
{
    qint64 now = 0;
    RepeatedLines lines([&] { return now; });
    testing::internal::CaptureStdout();
    for (int i = 0; i < 5; ++i) {
        lines.line("[RECEIVE] Got broadcast message");
        lines.line("[CALLBACK] tap");
        now += 100;
    }
    // Trace: at t=0 both lines print, and at t=100..400 the four repeats of each are held back. At
    // t=1500 more than a second has passed, so RECEIVE prints with "4 more". The CALLBACK line is
    // not logged again, so its 4 never appear.
    now = 1500;
    lines.line("[RECEIVE] Got broadcast message");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log,
        "[RECEIVE] Got broadcast message\n"
        "[CALLBACK] tap\n"
        "[RECEIVE] Got broadcast message (4 more like it left out before)\n");

    // Kinds past the number kept are forgotten, not lost: each new one is still shown.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 2 * RepeatedLines::maxKinds; ++i)
        lines.line(QStringLiteral("kind %1").arg(i));
    const std::string many = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(many.begin(), many.end(), '\n'), 2 * RepeatedLines::maxKinds);
}
