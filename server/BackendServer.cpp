/*
 * Serves the backend over HTTP: REST table reads, one named function, public storage objects, and
 * the realtime WebSocket endpoints, all through a TcpGate that can take a connection before normal
 * HTTP handling. listen() binds the gate and creates m_rest, because the REST layer needs the
 * public URL, which may depend on the bound address. REST and function handlers run inside
 * guarded, so exceptions become JSON error responses. WebSocket handshakes are checked in upgrade
 * and handed to the realtime hub as WebSocketConnection objects.
 */
#include "BackendServer.h"

#include "Jwt.h"
#include "Platform/Log.h"
#include "RealtimeConnection.h"
#include "WebSocketConnection.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

using Status = QHttpServerResponse::StatusCode;

// Used only in log lines. Methods not listed here are logged as OTHER.
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    default:
        return QStringLiteral("OTHER");
    }
}

std::optional<PhoenixMessage::Version> protocolVersion(const QUrlQuery& query)
{
    // A missing vsn means v1. For example "2.0.0" gives v2, while "3.0" gives nullopt, which
    // upgrade answers with 400.
    const QString vsn = query.queryItemValue(QStringLiteral("vsn"));
    if (vsn.isEmpty() || vsn.startsWith(QLatin1String("1.")))
        return PhoenixMessage::Version::v1;
    if (vsn.startsWith(QLatin1String("2.")))
        return PhoenixMessage::Version::v2;
    return std::nullopt;
}

// Runs a route handler so that nothing it throws can leave the event loop (which would end the
// process): a database another process holds is 503, anything else 500, in PostgREST's shape.
template<typename Handler> QHttpServerResponse guarded(const QHttpServerRequest& request, Handler handler)
{
    try {
        return handler();
    } catch (const DatabaseBusy& error) {
        Log::line(
            QStringLiteral("busy: %1 %2: %3").arg(methodName(request.method()), request.url().path(), QString::fromUtf8(error.what())));
        QHttpServerResponse response = RestApi::error(Status::ServiceUnavailable, QStringLiteral("PGRST000"),
            QStringLiteral("The database is busy"), QString::fromUtf8(error.what()), QStringLiteral("Try again in a moment."));
        // Tells the client it may retry after one second.
        response.setHeader(QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1"));
        return response;
    } catch (const std::exception& error) {
        Log::line(
            QStringLiteral("error: %1 %2: %3").arg(methodName(request.method()), request.url().path(), QString::fromUtf8(error.what())));
        return RestApi::error(
            Status::InternalServerError, QStringLiteral("XX000"), QStringLiteral("Internal server error"), QString::fromUtf8(error.what()));
    }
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
    , m_realtime(data.secret(), m_options.realtimeIdleTimeoutMs, {m_options.realtimeJoinsPerSecond, m_options.realtimeNewRoomsPerSecond},
          m_options.realtimeMessagesPerSecond)
    , m_tokens(data.secret())
{
    // Routes are registered here, but nothing is served until listen() binds the gate.
    addRoutes();
}

quint16 BackendServer::listen()
{
    // The gate hands over requests together with the raw socket, and upgrade decides whether to
    // take over the connection.
    auto* gate = new TcpGate(m_options.limits,
        [this](QTcpSocket* socket, const HttpHead& head, qsizetype headBytes) { return upgrade(socket, head, headBytes); });
    // Uses an already-open listening descriptor when one is given, and otherwise binds address and
    // port itself.
    const bool listening = m_options.listenDescriptor >= 0 ? gate->setSocketDescriptor(m_options.listenDescriptor)
                                                           : gate->listen(m_options.address, m_options.port);
    if (!listening) {
        delete gate;
        // 0 signals failure, since a successful listen always reports a real port.
        return 0;
    }
    const quint16 port = gate->serverPort();
    const QHostAddress address = gate->serverAddress();
    m_http.bind(gate);
    m_publicUrl = m_options.publicUrl;
    if (m_publicUrl.isEmpty()) {
        const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                                                                                 : address.toString();
        m_publicUrl = QStringLiteral("http://%1:%2").arg(host).arg(port);
    }
    while (m_publicUrl.endsWith(QLatin1Char('/')))
        m_publicUrl.chop(1);
    m_rest = std::make_unique<RestApi>(m_database, m_publicUrl);
    return port;
}

bool BackendServer::isValidKey(const QByteArray& token) const
{
    // Each key is checked against the current time in seconds.
    return m_tokens.isValid(token, QDateTime::currentSecsSinceEpoch());
}

std::optional<QHttpServerResponse> BackendServer::refuseUnauthorised(const QHttpServerRequest& request) const
{
    // The apikey header is required. The Authorization header is optional, but when present it
    // must be "Bearer " followed by a valid token. mid(7) skips that prefix.
    const QByteArray key = request.value(QByteArrayLiteral("apikey"));
    if (key.isEmpty())
        return RestApi::error(Status::Unauthorized, QStringLiteral("PGRST301"), QStringLiteral("No API key found in request"), {},
            QStringLiteral("Send the anonymous key in the apikey header."));
    if (!isValidKey(key))
        return RestApi::error(Status::Unauthorized, QStringLiteral("PGRST301"), QStringLiteral("Invalid API key"));
    const QByteArray authorization = request.value(QByteArrayLiteral("authorization"));
    if (!authorization.isEmpty()) {
        const bool bearer = authorization.startsWith("Bearer ");
        if (!bearer || !isValidKey(authorization.mid(7).trimmed()))
            return RestApi::error(Status::Unauthorized, QStringLiteral("PGRST301"), QStringLiteral("JWT invalid"));
    }
    // nullopt lets the route go on to its handler.
    return std::nullopt;
}

void BackendServer::addRoutes()
{
    using Method = QHttpServerRequest::Method;
    // The table name comes from the path and is passed to RestApi after the key checks.
    m_http.route("/rest/v1/<arg>", Method::Get, [this](const QString& table, const QHttpServerRequest& request) {
        return guarded(request, [&] {
            if (auto refusal = refuseUnauthorised(request))
                return std::move(*refusal);
            return m_rest->get(table, request);
        });
    });
    m_http.route("/functions/v1/<arg>", Method::Post, [this](const QString& name, const QHttpServerRequest& request) {
        return guarded(request, [&] {
            // Only one function name exists. Any other name gets 404 with an error object.
            if (name != QLatin1String("redeem-bonk-code"))
                return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), QStringLiteral("Function not found")}}, Status::NotFound);
            return m_redeem.post(request);
        });
    });
    m_http.route("/storage/v1/object/public/<arg>/<arg>/<arg>", Method::Get,
        [this](const QString& bucket, const QString& id, const QString& file) { return m_frames.get(bucket, id, file); });

    // WebSockets are taken at the gate; a plain request for the socket's address is told so.
    const auto notUpgraded = [](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        // 426 Upgrade Required, with a JSON error body.
        refuseUpgrade(responder, QHttpServerResponder::StatusCode::UpgradeRequired, QStringLiteral("WebSocket upgrade required"));
    };
    m_http.route("/realtime/v1/websocket", notUpgraded);
    m_http.route("/socket/websocket", notUpgraded);

    // Logs method, path and status for every HTTP response. Upgrades are logged inside upgrade
    // instead.
    m_http.afterRequest([](QHttpServerResponse&& response, const QHttpServerRequest& request) {
        Log::line(QStringLiteral("%1 %2 %3").arg(methodName(request.method()), request.url().path()).arg(int(response.statusCode())));
        return std::move(response);
    });
}

QObject* BackendServer::upgrade(QTcpSocket* socket, const HttpHead& head, qsizetype headBytes)
{
    const QUrl url = QUrl::fromEncoded(head.target);
    const QUrlQuery query(url);
    const auto refuse = [&](int status, const QByteArray& reason, const QString& error) {
        TcpGate::answerAndClose(
            socket, status, reason, QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact));
        Log::line(QStringLiteral("GET %1 %2").arg(url.path()).arg(status));
        return nullptr;
    };
    // Checks run in order: path (404), API key (401), protocol version (400), handshake headers
    // (400). The first failure answers and closes the socket.
    if (url.path() != QLatin1String("/realtime/v1/websocket") && url.path() != QLatin1String("/socket/websocket"))
        return refuse(404, "Not Found", QStringLiteral("Not found"));
    // The x-api-key header is preferred. When it is empty, the apikey query item is used, fully
    // decoded.
    QByteArray key = head.field("x-api-key").value_or(QByteArray());
    if (key.isEmpty())
        key = query.queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded).toUtf8();
    if (key.isEmpty() || !isValidKey(key)) {
        Log::line(QStringLiteral("realtime: refused %1: invalid or missing API key").arg(socket->peerAddress().toString()));
        return refuse(401, "Unauthorized", QStringLiteral("Invalid or missing API key"));
    }
    const std::optional<PhoenixMessage::Version> version = protocolVersion(query);
    if (!version)
        return refuse(400, "Bad Request", QStringLiteral("Unsupported protocol version"));
    const QByteArray clientKey = head.field("sec-websocket-key").value_or(QByteArray());
    // RFC 6455 needs a GET with a Sec-WebSocket-Key and Sec-WebSocket-Version 13.
    if (head.method != "GET" || clientKey.isEmpty() || head.field("sec-websocket-version") != QByteArray("13"))
        return refuse(400, "Bad Request", QStringLiteral("Not a WebSocket handshake (RFC 6455, version 13)"));
    // Consumes the request head only after every check has passed, so the WebSocket connection
    // starts reading right after the handshake request.
    socket->read(headBytes);
    Log::line(QStringLiteral("GET %1 101").arg(url.path()));
    // The connection is limited by the realtime maximum message size and the configured cap on
    // queued outgoing bytes.
    auto* connection = new WebSocketConnection(socket, clientKey, RealtimeConnection::maxMessageBytes, m_options.realtimeMaxQueuedBytes);
    m_realtime.accept(connection, *version);
    return connection;
}
