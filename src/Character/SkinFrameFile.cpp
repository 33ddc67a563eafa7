/*
 * Turns a downloaded frame into a file only after checking it: problemWith returns a reason or an
 * empty string, check logs that reason and throws downloadFailed, and save runs check before
 * write. write goes through QSaveFile, so a failed write leaves any earlier file at the path
 * untouched.
 */
#include "Character/SkinFrameFile.h"

#include "Character/CloudSkinError.h"
#include "Models/RawValue.h"
#include "Platform/Log.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

namespace {

// Why the body is not a usable frame; empty when it is one.
QString problemWith(const HttpAccess::Response& response)
{
    if (!response.isSuccess())
        return QStringLiteral("HTTP status %1").arg(response.status);
    // Example: a declared length of 4096 with 3000 bytes received is refused; with no declared
    // length this check is skipped.
    if (response.declaredLength && *response.declaredLength != response.body.size())
        return QStringLiteral("%1 of %2 bytes arrived").arg(response.body.size()).arg(*response.declaredLength);
    QBuffer buffer;
    buffer.setData(response.body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // With detection off the reader only tries PNG, so a body in another format fails the size
    // read.
    reader.setAutoDetectImageFormat(false);
    // The header's size first, so a small file that would inflate to a huge picture is never decoded.
    const QSize size = reader.size();
    if (!size.isValid())
        return QStringLiteral("not a PNG picture");
    if (size.width() > SkinFrameFile::maxSide || size.height() > SkinFrameFile::maxSide)
        return QStringLiteral("%1 x %2 pixels is larger than a frame may be").arg(size.width()).arg(size.height());
    if (reader.read().isNull())
        return QStringLiteral("the picture does not decode: ") + reader.errorString();
    return {};
}

}

namespace SkinFrameFile {

void check(const HttpAccess::Response& response, const QString& what, SkinFrame frame)
{
    const QString problem = problemWith(response);
    if (!problem.isEmpty()) {
        Log::line(QStringLiteral("Refused the skin frame for %1: %2").arg(what, problem));
        // The log line carries the reason; the thrown error names only the frame.
        throw CloudSkinError::downloadFailed(rawValue(frame));
    }
}

void save(const HttpAccess::Response& response, const QString& path, SkinFrame frame)
{
    check(response, path, frame);
    write(response, path);
}

void write(const HttpAccess::Response& response, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size() || !file.commit())
        throw Error(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
}

}
