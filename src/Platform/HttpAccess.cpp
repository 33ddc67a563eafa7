#include "Platform/HttpAccess.h"

#include "Platform/Error.h"
#include "Platform/Log.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

namespace {

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("The download is larger than %1 MiB and was stopped")
        .arg(QString::number(double(maxBytes) / (1024.0 * 1024.0), 'g', 3));
}

}

void HttpAccess::shutDown()
{
    m_shutDown = true;
    // The manager parents every reply it made; one already finished ignores the abort.
    for (QNetworkReply* reply : m_network.findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
        reply->abort();
}

bool HttpAccess::isHttpUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QCoro::Task<HttpAccess::Response> HttpAccess::get(QUrl url, Headers headers, int timeoutMs, qint64 maxBytes, int redirects)
{
    co_return co_await send(std::move(url), QByteArrayLiteral("GET"), {}, std::move(headers), timeoutMs, maxBytes, redirects);
}

QCoro::Task<HttpAccess::Response> HttpAccess::post(QUrl url, QByteArray body, Headers headers, int timeoutMs, qint64 maxBytes)
{
    co_return co_await send(std::move(url), QByteArrayLiteral("POST"), std::move(body), std::move(headers), timeoutMs, maxBytes, 0);
}

QCoro::Task<HttpAccess::Response> HttpAccess::send(
    QUrl url, QByteArray verb, QByteArray body, Headers headers, int timeoutMs, qint64 maxBytes, int redirects)
{
    if (m_shutDown)
        throw Error(QStringLiteral("The application is ending"));
    if (!isHttpUrl(url))
        throw Error(QStringLiteral("Only http and https addresses can be downloaded (%1)").arg(url.toDisplayString()));
    // Redirects are followed here, not by Qt: the hops are counted and one deadline covers them all.
    const QDeadlineTimer deadline(timeoutMs);
    QUrl target = url;
    for (int hop = 0;; ++hop) {
        Exchange exchange = co_await sendOnce(target, verb, body, headers, deadline, maxBytes);
        // A POST is never sent again elsewhere: its redirect is its answer.
        if (!exchange.redirect || verb != "GET")
            co_return std::move(exchange.response);
        if (!isHttpUrl(*exchange.redirect))
            throw Error(
                QStringLiteral("Refused a redirect to %1: only http and https are followed").arg(exchange.redirect->toDisplayString()));
        if (hop == redirects) {
            const QString from = url.toDisplayString().left(300);
            const QString refusal = redirects == 0
                ? QStringLiteral("Refused a redirect from %1: this download follows none").arg(from)
                : QStringLiteral("Stopped following redirects from %1 after %2").arg(from).arg(redirects);
            Log::line(Log::escaped(refusal));
            throw Error(refusal);
        }
        target = *exchange.redirect;
    }
}

QCoro::Task<HttpAccess::Exchange> HttpAccess::sendOnce(
    QUrl url, QByteArray verb, QByteArray body, Headers headers, QDeadlineTimer deadline, qint64 maxBytes)
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
        // Sent to an address checked beforehand: the host it is for is also the certificate's name.
        if (name.compare("host", Qt::CaseInsensitive) == 0)
            request.setPeerVerifyName(QUrl(QStringLiteral("//") + QString::fromLatin1(value)).host());
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = verb == "GET" ? m_network.get(request) : m_network.post(request, body);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // Qt's network thread reads no further ahead than this; the body grows here, under the cap.
    reply->setReadBufferSize(readAheadBytes);
    auto refusal = std::make_shared<QString>();
    auto received = std::make_shared<QByteArray>();
    const auto refuseTooLarge = [reply, refusal, maxBytes] {
        *refusal = tooLarge(maxBytes);
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, refuseTooLarge] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            refuseTooLarge();
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, received, maxBytes, refuseTooLarge] {
        if (received->size() + reply->bytesAvailable() > maxBytes) {
            refuseTooLarge();
            return;
        }
        received->append(reply->readAll());
    });

    // Qt's transfer timeout only notices silence; this one ends a server that drips too.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, refusal] {
        *refusal = timeoutDescription;
        reply->abort();
    });
    timer.start(std::max<qint64>(0, deadline.remainingTime()));

    co_await reply;

    if (!refusal->isEmpty())
        throw Error(*refusal);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    // An HTTP error status is an answer, not a transport failure: the caller judges it. A failure
    // of the connection or the proxy (codes below 200) is one even after the status line came.
    const QNetworkReply::NetworkError error = reply->error();
    if (error != QNetworkReply::NoError && (!status.isValid() || error < QNetworkReply::ContentAccessDenied))
        throw Error(reply->errorString());
    received->append(reply->readAll());
    if (received->size() > maxBytes)
        throw Error(tooLarge(maxBytes));
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    Exchange exchange{
        Response{code, std::move(*received), length.isValid() ? std::optional<qint64>(length.toLongLong()) : std::nullopt}, std::nullopt};
    const QByteArray location = reply->rawHeader("Location");
    if (code >= 300 && code <= 399 && !location.isEmpty())
        exchange.redirect = reply->url().resolved(QUrl::fromEncoded(location));
    co_return exchange;
}
