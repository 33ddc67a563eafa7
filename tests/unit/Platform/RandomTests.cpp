/*
 * Checks Random's bounded and uniformDouble on exact inputs supplied by ScriptedRandom, and checks
 * SecureRandom's UUID format and the spread of its bounded draws.
 */
#include "Platform/Random.h"
#include "Platform/SecureRandom.h"

#include <QRegularExpression>
#include <QSet>
#include <deque>
#include <gtest/gtest.h>

namespace {

// ScriptedRandom replays the queued values in order. Calling front on an empty deque is undefined,
// so each test must queue enough draws. remaining lets a test confirm how many draws were used.
class ScriptedRandom : public Random {
public:
    explicit ScriptedRandom(std::deque<quint64> values)
        : m_values(std::move(values))
    {
    }
    quint64 next64() override
    {
        const quint64 value = m_values.front();
        m_values.pop_front();
        return value;
    }
    size_t remaining() const { return m_values.size(); }

private:
    std::deque<quint64> m_values;
};

constexpr quint64 maxBits = ~quint64(0);

}

TEST(Random, BoundedRejectsTheBiasedTail)
{
    // 2^64 leaves a remainder of 1 modulo 3, so the largest value would favour 0 and is redrawn.
    ScriptedRandom random({maxBits, maxBits - 1});
    EXPECT_EQ(random.bounded(3), (maxBits - 1) % 3);
    // Zero remaining confirms exactly two draws: the rejected maxBits and then the accepted
    // maxBits - 1.
    EXPECT_EQ(random.remaining(), 0u);

    // A power of two has no tail: every value is accepted.
    ScriptedRandom powerOfTwo({maxBits});
    // maxBits % 8 is 7, and it is accepted on the first draw.
    EXPECT_EQ(powerOfTwo.bounded(8), 7u);
}

TEST(Random, UniformDoubleStaysBelowOne)
{
    // 0 gives 0.0 and 2^63 gives exactly 0.5, consistent with scaling the value's top bits into
    // [0, 1). maxBits must still land strictly below 1.
    ScriptedRandom random({0, maxBits, quint64(1) << 63});
    EXPECT_EQ(random.uniformDouble(), 0.0);
    EXPECT_LT(random.uniformDouble(), 1.0);
    EXPECT_EQ(random.uniformDouble(), 0.5);
}

TEST(SecureRandom, MakesDistinctVersionFourUuids)
{
    // Uppercase hex, with a version nibble of 4 and a variant nibble of 8, 9, A or B.
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString uuid = SecureRandom::shared().uuidString();
        EXPECT_TRUE(form.match(uuid).hasMatch()) << uuid.toStdString();
        seen.insert(uuid);
    }
    // The set keeps only distinct strings, so 100 entries means no UUID repeated.
    EXPECT_EQ(seen.size(), 100);
}

TEST(SecureRandom, BoundedDrawsCoverTheRange)
{
    int counts[6] = {};
    for (int i = 0; i < 6000; ++i)
        ++counts[SecureRandom::shared().bounded(6)];
    for (int count : counts)
        EXPECT_GT(count, 800); // expected 1000 each; far outside chance if a value is starved
}
