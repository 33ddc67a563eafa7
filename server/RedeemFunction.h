#pragma once

#include "RateLimiter.h"

#include <QHttpServerResponse>
#include <optional>

class BackendDatabase;
class QHttpServerRequest;

// The edge function redeem-bonk-code: {"code": "..."} in, {"success": true, "tier": N} or
// {"success": false, "error": "..."} out. Failed attempts are limited per client address.
class RedeemFunction {
public:
    RedeemFunction(BackendDatabase& database, int failureLimit, qint64 windowMs)
        : m_database(database)
        , m_failures(failureLimit, windowMs)
    {
    }

    QHttpServerResponse post(const QHttpServerRequest& request);
    // The code a request body asks to redeem; nothing when the body is not {"code": "<text>"}.
    static std::optional<QString> codeIn(const QByteArray& body);

private:
    QHttpServerResponse fail(const QString& client, QHttpServerResponse::StatusCode status, const QString& error);

    BackendDatabase& m_database;
    RateLimiter m_failures;
};
