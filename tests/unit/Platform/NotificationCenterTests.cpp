#include "Platform/NotificationCenter.h"

#include <gtest/gtest.h>
#include <memory>

TEST(NotificationCenter, DeliversByNameUntilTheContextIsGone)
{
    NotificationCenter center;
    auto context = std::make_unique<QObject>();
    QList<QVariantMap> received;
    center.observe(QStringLiteral("SkinDidChange"), context.get(), [&](const QVariantMap& info) { received.append(info); });

    center.post(QStringLiteral("SkinsDidChange"));
    center.post(QStringLiteral("SkinDidChange"), {{QStringLiteral("skin"), QStringLiteral("cat")}});
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].value(QStringLiteral("skin")).toString(), "cat");

    context.reset();
    center.post(QStringLiteral("SkinDidChange"), {{QStringLiteral("skin"), QStringLiteral("dog")}});
    EXPECT_EQ(received.size(), 1);
}
