#include "Character/HatPicture.h"

#include <QBuffer>
#include <QImageReader>

std::optional<QImage> HatPicture::read(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > maxSide || declared.height() > maxSide)
        return std::nullopt; // not a picture, or one too large to decode
    QImage image = reader.read();
    // Some formats' headers can say one size and decode another (a GIF's screen and its frame).
    if (image.isNull() || image.width() > maxSide || image.height() > maxSide)
        return std::nullopt;
    return image;
}
