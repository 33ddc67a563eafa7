/*
 * Answers GET requests for skin frames. The bucket, the id and the file name are checked against
 * fixed rules before any path is built. Anything that fails those checks, and any file that cannot
 * be opened, gets the same JSON 404.
 */
#include "FrameStorage.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QHttpServerResponse notFound()
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"),
        QByteArrayLiteral(R"({"statusCode":"404","error":"not_found","message":"Object not found"})"),
        QHttpServerResponse::StatusCode::NotFound);
}

}

QHttpServerResponse FrameStorage::get(const QString& bucket, const QString& skinId, const QString& file) const
{
    // The pattern has no dot or slash, so the id cannot contain "..", and the built path stays
    // inside skins/.
    static const QRegularExpression plainId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    static const QStringList frames
        = {QStringLiteral("idle.png"), QStringLiteral("tap_left.png"), QStringLiteral("tap_right.png"), QStringLiteral("tap_both.png")};
    if (bucket != QLatin1String("skins") || !plainId.match(skinId).hasMatch() || !frames.contains(file))
        return notFound();
    QFile frame(m_folder + QStringLiteral("/skins/") + skinId + QLatin1Char('/') + file);
    if (!frame.open(QIODevice::ReadOnly))
        return notFound();
    QHttpServerResponse response(QByteArrayLiteral("image/png"), frame.readAll());
    response.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("public, max-age=3600"));
    return response;
}
