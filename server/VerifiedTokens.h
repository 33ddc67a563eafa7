#pragma once

#include <QByteArray>
#include <QHash>

// Tokens already found valid, with their expiry, so that the same key sent with every request is
// not decoded and its signature computed again each time. Only valid tokens are kept (nobody
// without the secret can add one), at most maxTokens of them.
class VerifiedTokens {
public:
    explicit VerifiedTokens(QByteArray secret);

    // Whether token is signed with the secret, has a role and has not expired at now (seconds since
    // the Unix epoch).
    bool isValid(const QByteArray& token, qint64 now);

    static constexpr qsizetype maxTokens = 256;

private:
    QByteArray m_secret;
    QHash<QByteArray, qint64> m_expiry;
};
