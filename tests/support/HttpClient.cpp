/*
 * Builds requests with the given raw headers, sends them through the member network manager and
 * runs the event loop until each reply finishes or ten seconds pass. Each reply's status, body,
 * content type and headers are then copied into a plain Reply, and the QNetworkReply is scheduled
 * for deletion. Header names are stored in lower case, so Reply::header matches names in any case.
 */
#include "HttpClient.h"

#include "EventWait.h"

#include <QNetworkReply>

namespace {

QNetworkRequest request(const QUrl& url, const HttpClient::Headers& headers)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

HttpClient::Reply collect(QNetworkReply* reply)
{
    HttpClient::Reply result;
    // The status is 0 when no HTTP status arrived, for example on a refused connection or a reply
    // still unfinished at the timeout.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    for (const QByteArray& name : reply->rawHeaderList())
        result.headers.append({name.toLower(), reply->rawHeader(name)});
    reply->deleteLater();
    return result;
}

}

QByteArray HttpClient::Reply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key == name.toLower())
            return value;
    return {};
}

HttpClient::Reply HttpClient::get(const QUrl& url, const Headers& headers)
{
    QNetworkReply* reply = m_network.get(request(url, headers));
    waitUntil([&] { return reply->isFinished(); }, 10000);
    return collect(reply);
}

HttpClient::Reply HttpClient::post(const QUrl& url, const QByteArray& body, const Headers& headers)
{
    QNetworkRequest r = request(url, headers);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = m_network.post(r, body);
    waitUntil([&] { return reply->isFinished(); }, 10000);
    return collect(reply);
}

QList<HttpClient::Reply> HttpClient::postAll(const QUrl& url, const QList<QByteArray>& bodies)
{
    QList<QNetworkReply*> replies;
    for (const QByteArray& body : bodies) {
        QNetworkRequest r = request(url, {});
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // All posts start before any waiting, so they are in flight together, and the results keep
        // the order of the bodies.
        replies.append(m_network.post(r, body));
    }
    waitUntil([&] { return std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); }); }, 10000);
    QList<Reply> results;
    for (QNetworkReply* reply : replies)
        results.append(collect(reply));
    return results;
}
