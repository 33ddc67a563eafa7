#include "VerifiedTokens.h"

#include "Jwt.h"

#include <QJsonObject>

VerifiedTokens::VerifiedTokens(QByteArray secret)
    : m_secret(std::move(secret))
{
}

bool VerifiedTokens::isValid(const QByteArray& token, qint64 now)
{
    const auto known = m_expiry.constFind(token);
    if (known != m_expiry.constEnd())
        return now < *known;
    const std::optional<QJsonObject> claims = Jwt::verify(token, m_secret, now);
    if (!claims)
        return false;
    if (m_expiry.size() >= maxTokens)
        m_expiry.clear(); // a handful of keys is the normal case; many means churn, not reuse
    m_expiry.insert(token, qint64(claims->value(QStringLiteral("exp")).toDouble()));
    return true;
}
