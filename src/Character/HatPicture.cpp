#include "Character/HatPicture.h"

#include <QBuffer>
#include <QImageReader>

std::optional<QImage> HatPicture::read(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // Formats whose header states the size that is decoded: a GIF's screen need not be its frame,
    // and a small one decoded into a hundred megabytes.
    const QByteArray format = reader.format();
    if (format != "png" && format != "jpeg")
        return std::nullopt;
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > maxSide || declared.height() > maxSide)
        return std::nullopt; // not a picture, or one too large to decode
    QImage image = reader.read();
    // Some formats' headers can say one size and decode another (a GIF's screen and its frame).
    if (image.isNull() || image.width() > maxSide || image.height() > maxSide)
        return std::nullopt;
    return image;
}
