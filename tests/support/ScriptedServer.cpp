/*
 * Answers only the paths scripted with on(). A path without a reply makes handleRequest return
 * false, which leads QAbstractHttpServer to missingHandler and a 404. hits counts requests on
 * arrival, while served counts replies as they are written. A delayed reply therefore shows hits
 * above served until its timer fires. lastBody keeps only the latest request's body.
 */
#include "ScriptedServer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTimer>
#include <memory>

ScriptedServer::ScriptedServer()
{
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    m_url = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool ScriptedServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QString path = request.url().path();
    if (!m_replies.contains(path))
        return false;
    ++m_hits[path];
    m_bodies[path] = request.body();
    const Reply reply = m_replies.value(path);
    // The responder is move-only. Holding it in a shared_ptr lets the lambda be copied into QTimer
    // while keeping a single responder.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const auto answer = [this, path, responder, reply] {
        ++m_served[path];
        const auto status = QHttpServerResponder::StatusCode(reply.status);
        if (reply.location.isEmpty())
            responder->write(reply.body, {{QByteArrayLiteral("Content-Type"), reply.contentType}}, status);
        else
            responder->write(reply.body,
                {{QByteArrayLiteral("Content-Type"), reply.contentType}, {QByteArrayLiteral("Location"), reply.location}}, status);
    };
    // The timer's context is the server, so a pending reply is dropped if the server is destroyed
    // first.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, answer);
    else
        answer();
    return true;
}

void ScriptedServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
