#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QUrl>

// Plain blocking HTTP for tests, through a real QNetworkAccessManager.
class HttpClient {
public:
    struct Reply {
        int status = 0;
        QByteArray body;
        QByteArray contentType;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    Reply get(const QUrl& url, const Headers& headers = {});
    Reply post(const QUrl& url, const QByteArray& body, const Headers& headers = {});
    // Starts several posts at once and waits for all of them.
    QList<Reply> postAll(const QUrl& url, const QList<QByteArray>& bodies);

private:
    QNetworkAccessManager m_network;
};
