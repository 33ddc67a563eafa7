#include "Platform/HttpAccess.h"

#include "Platform/Error.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <memory>

namespace {

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 3);
}

}

HttpAccess& HttpAccess::shared()
{
    static HttpAccess access;
    return access;
}

bool HttpAccess::isHttpUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QCoro::Task<HttpAccess::Response> HttpAccess::get(QUrl url, Headers headers, int timeoutMs, qint64 maxBytes)
{
    co_return co_await send(std::move(url), QByteArrayLiteral("GET"), {}, std::move(headers), timeoutMs, maxBytes);
}

QCoro::Task<HttpAccess::Response> HttpAccess::post(QUrl url, QByteArray body, Headers headers, int timeoutMs, qint64 maxBytes)
{
    co_return co_await send(std::move(url), QByteArrayLiteral("POST"), std::move(body), std::move(headers), timeoutMs, maxBytes);
}

QCoro::Task<HttpAccess::Response> HttpAccess::send(QUrl url, QByteArray verb, QByteArray body, Headers headers, int timeoutMs, qint64 maxBytes)
{
    if (!isHttpUrl(url))
        throw Error(QStringLiteral("Only http and https addresses can be downloaded (%1)").arg(url.toDisplayString()));

    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkReply* reply = verb == "GET" ? m_network.get(request) : m_network.post(request, body);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    auto refusal = std::make_shared<QString>();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, refusal](const QUrl& target) {
        if (isHttpUrl(target)) {
            Q_EMIT reply->redirectAllowed();
        } else {
            *refusal = QStringLiteral("Refused a redirect to %1: only http and https are followed").arg(target.toDisplayString());
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, refusal, maxBytes](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            *refusal = QStringLiteral("The download is larger than %1 MiB and was stopped").arg(megabytes(maxBytes));
            reply->abort();
        }
    });

    co_await reply;

    if (!refusal->isEmpty())
        throw Error(*refusal);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An HTTP error status is an answer, not a transport failure: the caller judges it.
    if (reply->error() != QNetworkReply::NoError && !status.isValid())
        throw Error(reply->errorString());
    co_return Response{status.isValid() ? status.toInt() : 0, reply->readAll()};
}
