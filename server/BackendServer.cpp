#include "BackendServer.h"

#include "Jwt.h"
#include "Platform/Log.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <QWebSocket>

namespace {

using Status = QHttpServerResponse::StatusCode;

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    default: return QStringLiteral("OTHER");
    }
}

std::optional<PhoenixMessage::Version> protocolVersion(const QUrlQuery& query)
{
    const QString vsn = query.queryItemValue(QStringLiteral("vsn"));
    if (vsn.isEmpty() || vsn.startsWith(QLatin1String("1.")))
        return PhoenixMessage::Version::v1;
    if (vsn.startsWith(QLatin1String("2.")))
        return PhoenixMessage::Version::v2;
    return std::nullopt;
}

void refuseUpgrade(QHttpServerResponder& responder, QHttpServerResponder::StatusCode status, const QString& error)
{
    responder.write(QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}), status);
}

}

BackendServer::BackendServer(DataDirectory& data, BackendDatabase& database, Options options, QObject* parent)
    : QObject(parent)
    , m_data(data)
    , m_database(database)
    , m_options(std::move(options))
    , m_redeem(database, m_options.redeemFailureLimit, m_options.redeemWindowMs)
    , m_frames(data.storageFolder())
    , m_realtime(data.secret(), m_options.realtimeIdleTimeoutMs)
{
    addRoutes();
    connect(&m_http, &QHttpServer::newWebSocketConnection, this, &BackendServer::acceptWebSocket);
}

quint16 BackendServer::listen()
{
    const quint16 port = m_http.listen(m_options.address, m_options.port);
    if (port == 0)
        return 0;
    m_publicUrl = m_options.publicUrl;
    if (m_publicUrl.isEmpty()) {
        const QString host = m_options.address.protocol() == QAbstractSocket::IPv6Protocol
            ? QLatin1Char('[') + m_options.address.toString() + QLatin1Char(']')
            : m_options.address.toString();
        m_publicUrl = QStringLiteral("http://%1:%2").arg(host).arg(port);
    }
    while (m_publicUrl.endsWith(QLatin1Char('/')))
        m_publicUrl.chop(1);
    m_rest = std::make_unique<RestApi>(m_database, m_publicUrl);
    return port;
}

bool BackendServer::isValidKey(const QByteArray& token) const
{
    return Jwt::verify(token, m_data.secret(), QDateTime::currentSecsSinceEpoch()).has_value();
}

std::optional<QHttpServerResponse> BackendServer::refuseUnauthorised(const QHttpServerRequest& request) const
{
    const QByteArray key = request.value(QByteArrayLiteral("apikey"));
    if (key.isEmpty())
        return RestApi::error(Status::Unauthorized, QStringLiteral("PGRST301"), QStringLiteral("No API key found in request"),
            {}, QStringLiteral("Send the anonymous key in the apikey header."));
    if (!isValidKey(key))
        return RestApi::error(Status::Unauthorized, QStringLiteral("PGRST301"), QStringLiteral("Invalid API key"));
    const QByteArray authorization = request.value(QByteArrayLiteral("authorization"));
    if (!authorization.isEmpty()) {
        const bool bearer = authorization.startsWith("Bearer ");
        if (!bearer || !isValidKey(authorization.mid(7).trimmed()))
            return RestApi::error(Status::Unauthorized, QStringLiteral("PGRST301"), QStringLiteral("JWT invalid"));
    }
    return std::nullopt;
}

void BackendServer::addRoutes()
{
    using Method = QHttpServerRequest::Method;
    m_http.route("/rest/v1/<arg>", Method::Get, [this](const QString& table, const QHttpServerRequest& request) {
        if (auto refusal = refuseUnauthorised(request))
            return std::move(*refusal);
        return m_rest->get(table, request);
    });
    m_http.route("/functions/v1/<arg>", Method::Post, [this](const QString& name, const QHttpServerRequest& request) {
        if (name != QLatin1String("redeem-bonk-code"))
            return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), QStringLiteral("Function not found")}}, Status::NotFound);
        return m_redeem.post(request);
    });
    m_http.route("/storage/v1/object/public/<arg>/<arg>/<arg>", Method::Get,
        [this](const QString& bucket, const QString& id, const QString& file) { return m_frames.get(bucket, id, file); });

    // A WebSocket is handed over only when this handler writes nothing.
    const auto upgrade = [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const QUrlQuery query(request.url());
        if (request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive) != 0)
            return refuseUpgrade(responder, QHttpServerResponder::StatusCode::UpgradeRequired, QStringLiteral("WebSocket upgrade required"));
        QByteArray key = request.value(QByteArrayLiteral("x-api-key"));
        if (key.isEmpty())
            key = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
        if (key.isEmpty() || !isValidKey(key)) {
            Log::line(QStringLiteral("realtime: refused %1: invalid or missing API key").arg(request.remoteAddress().toString()));
            return refuseUpgrade(responder, QHttpServerResponder::StatusCode::Unauthorized, QStringLiteral("Invalid or missing API key"));
        }
        if (!protocolVersion(query))
            return refuseUpgrade(responder, QHttpServerResponder::StatusCode::BadRequest, QStringLiteral("Unsupported protocol version"));
    };
    m_http.route("/realtime/v1/websocket", upgrade);
    m_http.route("/socket/websocket", upgrade);

    m_http.afterRequest([](QHttpServerResponse&& response, const QHttpServerRequest& request) {
        Log::line(QStringLiteral("%1 %2 %3").arg(methodName(request.method()), request.url().path()).arg(int(response.statusCode())));
        return std::move(response);
    });
}

void BackendServer::acceptWebSocket()
{
    while (m_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http.nextPendingWebSocketConnection();
        const std::optional<PhoenixMessage::Version> version = protocolVersion(QUrlQuery(socket->requestUrl()));
        m_realtime.accept(std::move(socket), version.value_or(PhoenixMessage::Version::v1));
    }
}
