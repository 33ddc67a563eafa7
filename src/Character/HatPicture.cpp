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
    if (image.isNull())
        return std::nullopt;
    return image;
}
