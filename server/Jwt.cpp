/*
 * Signs and checks HS256 tokens. sign encodes a fixed header and the compact claims JSON in
 * base64url, then appends the HMAC-SHA256 of the two. verify recomputes that HMAC over the first
 * two parts it received before it decodes anything. It then requires the header's alg to be HS256,
 * the role to be a string and exp to lie after now.
 */
#include "Jwt.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace {

constexpr auto base64url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray& signingInput, const QByteArray& secret)
{
    return QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256).toBase64(base64url);
}

// Compares without an early exit, so the time taken says nothing about the expected value.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}

namespace Jwt {

QByteArray sign(const QJsonObject& claims, const QByteArray& secret)
{
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(base64url);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(base64url);
    const QByteArray signingInput = header + '.' + payload;
    return signingInput + '.' + signature(signingInput, secret);
}

std::optional<QJsonObject> verify(const QByteArray& token, const QByteArray& secret, qint64 now)
{
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    // The comparison is on base64url text, so a signature part that carries padding fails even
    // when the bytes it encodes are the same.
    if (!constantTimeEquals(signature(parts[0] + '.' + parts[1], secret), parts[2]))
        return std::nullopt;
    const auto decode = [](const QByteArray& part) {
        return QJsonDocument::fromJson(QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding)).object();
    };
    if (decode(parts[0]).value(QLatin1String("alg")).toString() != QLatin1String("HS256"))
        return std::nullopt;
    const QJsonObject claims = decode(parts[1]);
    // A missing or non-numeric exp gives 0.0 and fails. An exp equal to now already counts as
    // expired.
    if (!claims.value(QLatin1String("role")).isString() || claims.value(QLatin1String("exp")).toDouble() <= double(now))
        return std::nullopt;
    return claims;
}

}
