#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QUrl>
#include <optional>

// HTTP on the main loop through one long-lived QNetworkAccessManager. Only http and https are
// followed (redirects included, at most maxRedirects of them), and a body larger than the cap ends
// the transfer with an error; the body is taken as it comes, so a transfer never holds much more
// than its cap. No address a peer supplies can read local files or fill the disk or the memory.
class HttpAccess {
public:
    struct Response {
        int status = 0; // 0: not an HTTP reply
        QByteArray body;
        std::optional<qint64> declaredLength; // the Content-Length header, when sent
        bool isSuccess() const { return status >= 200 && status <= 299; }
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr qint64 defaultMaxBytes = 8 * 1024 * 1024;
    static constexpr int maxRedirects = 5;
    // What Qt's network thread may read ahead of us.
    static constexpr qint64 readAheadBytes = 64 * 1024;

    // At the end: every transfer under way fails now, and so does every one asked for later, so
    // that each waiting task finishes while what it uses is still there.
    void shutDown();

    // Throw Error with the transport's own description when the transfer fails, also after the
    // status line arrived (a body cut short is no answer). timeoutMs bounds the whole exchange,
    // so a server that drips its answer ends too, with "The server did not answer in time".
    // redirects: how many to follow; a download whose address was checked before takes none.
    QCoro::Task<Response> get(
        QUrl url, Headers headers = {}, int timeoutMs = 60'000, qint64 maxBytes = defaultMaxBytes, int redirects = maxRedirects);
    QCoro::Task<Response> post(QUrl url, QByteArray body, Headers headers = {}, int timeoutMs = 60'000, qint64 maxBytes = defaultMaxBytes);

    static bool isHttpUrl(const QUrl& url);
    static inline const QString timeoutDescription = QStringLiteral("The server did not answer in time");

private:
    struct Exchange {
        Response response;
        std::optional<QUrl> redirect; // where a 3xx answer points
    };
    QCoro::Task<Response> send(QUrl url, QByteArray verb, QByteArray body, Headers headers, int timeoutMs, qint64 maxBytes, int redirects);
    QCoro::Task<Exchange> sendOnce(QUrl url, QByteArray verb, QByteArray body, Headers headers, QDeadlineTimer deadline, qint64 maxBytes);

    QNetworkAccessManager m_network;
    bool m_shutDown = false;
};
