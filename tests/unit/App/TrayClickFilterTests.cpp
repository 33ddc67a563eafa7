#include "App/TrayClickFilter.h"
#include "EventWait.h"

#include <gtest/gtest.h>

TEST(TrayClickFilter, AHeldClickIsRecordedLaterUnlessTheHostReportsItOnTheIcon)
{
    int recorded = 0;
    TrayClickFilter clicks([&] { ++recorded; }, 150);

    clicks.click(false); // no host tray: at once
    EXPECT_EQ(recorded, 1);

    clicks.click(true); // elsewhere: counted once the host had its chance
    clicks.click(true); // on the icon: the host says so
    clicks.iconClicked();
    EXPECT_EQ(recorded, 1);
    EXPECT_TRUE(waitUntil([&] { return clicks.held() == 0; }, 2000));
    EXPECT_EQ(recorded, 2);

    clicks.iconClicked(); // a report with nothing held takes nothing back
    EXPECT_EQ(recorded, 2);

    // At quit, what is held is recorded, not lost.
    clicks.click(true);
    clicks.click(true);
    clicks.flush();
    EXPECT_EQ(recorded, 4);
    EXPECT_EQ(clicks.held(), 0);
}
