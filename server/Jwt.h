#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <optional>

// HS256 JSON Web Tokens: the anonymous key and any token a client presents.
namespace Jwt {
QByteArray sign(const QJsonObject& claims, const QByteArray& secret);
// The claims of a token signed with secret whose "exp" lies after now (seconds since the
// Unix epoch) and that has a "role"; nothing for anything else.
std::optional<QJsonObject> verify(const QByteArray& token, const QByteArray& secret, qint64 now);
}
