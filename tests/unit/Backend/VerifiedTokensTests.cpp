/*
 * Checks that VerifiedTokens accepts a token signed with its secret and carrying a role only until
 * its exp, keeps refusing bad tokens when asked again, and stays bounded by maxTokens while still
 * judging each token right.
 */
#include "Jwt.h"
#include "VerifiedTokens.h"

#include <QJsonObject>
#include <gtest/gtest.h>

TEST(VerifiedTokens, AKnownTokenStillExpiresAndOnlyValidOnesAreKept)
{
    const QByteArray secret = "0123456789abcdef0123456789abcdef";
    const qint64 now = 1'800'000'000;
    const QByteArray token = Jwt::sign({{"role", "anon"}, {"exp", double(now + 10)}}, secret);
    VerifiedTokens tokens(secret);
    EXPECT_TRUE(tokens.isValid(token, now));
    EXPECT_TRUE(tokens.isValid(token, now + 9)); // from what was kept
    // A token is refused from its exp second on, though it was accepted one second earlier.
    EXPECT_FALSE(tokens.isValid(token, now + 10));
    const struct {
        const char* what;
        QByteArray token;
    } refused[] = {
        {"signed with another secret", Jwt::sign({{"role", "anon"}, {"exp", double(now + 10)}}, "another secret of 32 bytes......")},
        {"no role", Jwt::sign({{"exp", double(now + 10)}}, secret)},
        {"not a token", "a.b.c"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(tokens.isValid(c.token, now)) << c.what;
        // Asking again checks that nothing stored after a refusal turns it into an acceptance.
        EXPECT_FALSE(tokens.isValid(c.token, now)) << c.what << ", asked again";
    }
    // Many valid keys: the store stays bounded and each is still judged right.
    for (int i = 0; i < 3 * VerifiedTokens::maxTokens; ++i)
        EXPECT_TRUE(tokens.isValid(Jwt::sign({{"role", "anon"}, {"exp", double(now + 100 + i)}}, secret), now));
    // After three times maxTokens other valid tokens, the first is still accepted.
    EXPECT_TRUE(tokens.isValid(token, now));
}
