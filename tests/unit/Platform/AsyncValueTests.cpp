#include "Platform/Realtime/AsyncValue.h"
#include "TaskRunner.h"

#include <gtest/gtest.h>

TEST(AsyncValue, AValueThatArrivedStaysForEveryWaiter)
{
    auto value = std::make_shared<AsyncValue<QString>>();
    value->set(QStringLiteral("joined"));
    for (int waiter = 0; waiter < 3; ++waiter) {
        const auto outcome = run(AsyncValue<QString>::wait(value, 1000));
        ASSERT_TRUE(outcome.ok());
        EXPECT_EQ(*outcome.value, std::optional<QString>(QStringLiteral("joined"))) << waiter;
    }

    auto never = std::make_shared<AsyncValue<QString>>();
    const auto outcome = run(AsyncValue<QString>::wait(never, 10));
    ASSERT_TRUE(outcome.ok());
    EXPECT_FALSE(outcome.value->has_value()); // timed out
}

TEST(AsyncValue, TheWaiterResumesFromTheEventLoopNotInsideTheCallThatSetsTheValue)
{
    auto value = std::make_shared<AsyncValue<int>>();
    std::optional<int> received;
    auto waiter = [](std::shared_ptr<AsyncValue<int>> value, std::optional<int>& received) -> QCoro::Task<void> {
        received = (co_await AsyncValue<int>::wait(value, 5000)).value_or(-1);
    }(value, received);
    value->set(7);
    EXPECT_FALSE(received); // not yet: the setter (a socket's read handler) runs to its end first
    EXPECT_TRUE(waitUntil([&] { return received.has_value(); }));
    EXPECT_EQ(received, 7);
}
