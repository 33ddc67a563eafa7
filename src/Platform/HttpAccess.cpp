#include "Platform/HttpAccess.h"

#include "Platform/Error.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QTimer>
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

    // One deadline for the whole exchange: Qt's transfer timeout only notices silence.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, refusal] {
        *refusal = timeoutDescription;
        reply->abort();
    });
    deadline.start(timeoutMs);

    co_await reply;

    if (!refusal->isEmpty())
        throw Error(*refusal);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt answers a redirect to a scheme it will not follow with the redirect itself.
    const int code = status.isValid() ? status.toInt() : 0;
    const QByteArray location = reply->rawHeader("Location");
    if (code >= 300 && code <= 399 && !location.isEmpty()) {
        const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
        if (!isHttpUrl(target))
            throw Error(QStringLiteral("Refused a redirect to %1: only http and https are followed").arg(target.toDisplayString()));
    }
    // An HTTP error status is an answer, not a transport failure: the caller judges it. A failure
    // of the connection or the proxy (codes below 200) is one even after the status line came.
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && (!status.isValid() || error < QNetworkReply::ContentAccessDenied))
        throw Error(reply->errorString());
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    co_return Response{code, reply->readAll(),
        length.isValid() ? std::optional<qint64>(length.toLongLong()) : std::nullopt};
}
