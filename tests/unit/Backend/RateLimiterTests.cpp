#include "RateLimiter.h"

#include <gtest/gtest.h>

TEST(RateLimiter, RefusesAtTheLimitWithinTheWindowAndForgetsClientsThatWentQuiet)
{
    RateLimiter joins(3, 1000);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(joins.allow("10.0.0.1", i));
    EXPECT_FALSE(joins.allow("10.0.0.1", 10));
    EXPECT_TRUE(joins.allow("10.0.0.1", 1000)); // the first one has left the window

    // Ten thousand addresses seen once: gone a window later, whoever comes next.
    for (int i = 0; i < 10'000; ++i)
        joins.allow(QStringLiteral("192.0.2.%1/%2").arg(i % 256).arg(i), 2000);
    EXPECT_GE(joins.clientsKept(), 10'000);
    joins.allow("10.0.0.2", 3001);
    EXPECT_EQ(joins.clientsKept(), 1);
}
