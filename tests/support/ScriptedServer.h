#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QUrlQuery>

// A tiny HTTP server for the failures a real backend will not produce on demand: each path
// answers with a scripted status, body and delay; requests are counted and kept.
class ScriptedServer : public QAbstractHttpServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;
        QByteArray location; // for redirects
    };

    ScriptedServer();

    QString url() const { return m_url; }
    void on(const QString& path, Reply reply) { m_replies.insert(path, std::move(reply)); }
    int hits(const QString& path) const { return m_hits.value(path); }
    int served(const QString& path) const { return m_served.value(path); } // answers written, delayed ones too
    QByteArray lastBody(const QString& path) const { return m_bodies.value(path); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QString m_url;
    QHash<QString, Reply> m_replies;
    QHash<QString, int> m_hits;
    QHash<QString, int> m_served;
    QHash<QString, QByteArray> m_bodies;
};
