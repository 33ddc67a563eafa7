/*
 * Serves code redemption: post refuses a client that is over its failure limit, then parses the
 * body, asks the database to redeem the code, and maps the outcome to a JSON answer and a status.
 * Every unsuccessful outcome goes through fail, which records one failure for the client's
 * address; a successful redemption records none.
 */
#include "RedeemFunction.h"

#include "BackendDatabase.h"
#include "ClientAddress.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse answer(const QJsonObject& body, Status status)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

}

// A body that does not parse yields a null document whose object() is empty, so code is undefined
// and the check rejects it; a JSON array or a code that is not a string is rejected the same way.
std::optional<QString> RedeemFunction::codeIn(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue code = document.object().value(QStringLiteral("code"));
    if (!document.isObject() || !code.isString())
        return std::nullopt;
    return code.toString();
}

QHttpServerResponse RedeemFunction::post(const QHttpServerRequest& request)
{
    const QString client = ClientAddress::key(request.remoteAddress());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // This is checked before the body is read, so a blocked client's code is never looked up, and
    // this refusal adds no further failure.
    if (m_failures.isBlocked(client, now))
        return answer({{QStringLiteral("success"), false},
                          {QStringLiteral("error"), QStringLiteral("Too many failed attempts. Please wait a few minutes and try again.")}},
            Status::TooManyRequests);

    const std::optional<QString> code = codeIn(request.body());
    if (!code)
        return fail(client, Status::BadRequest, QStringLiteral("The request body must be a JSON object with a \"code\" string."));

    int tier = 0;
    switch (m_database.redeem(*code, &tier)) {
    case BackendDatabase::Redemption::redeemed:
        return answer({{QStringLiteral("success"), true}, {QStringLiteral("tier"), tier}}, Status::Ok);
    case BackendDatabase::Redemption::notFound:
        return fail(client, Status::NotFound, QStringLiteral("Code not found"));
    case BackendDatabase::Redemption::alreadyRedeemed:
        return fail(client, Status::Conflict, QStringLiteral("Code already redeemed"));
    }
    // Reached only for a Redemption value the switch does not name, and it too counts as a
    // failure.
    return fail(client, Status::InternalServerError, QStringLiteral("Unexpected error"));
}

QHttpServerResponse RedeemFunction::fail(const QString& client, Status status, const QString& error)
{
    m_failures.recordFailure(client, QDateTime::currentMSecsSinceEpoch());
    return answer({{QStringLiteral("success"), false}, {QStringLiteral("error"), error}}, status);
}
