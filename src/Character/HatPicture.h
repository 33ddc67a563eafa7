#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// A remote player's hat as its address answered: a PNG or JPEG picture of at most maxSide pixels
// a side, judged by its header before anything is decoded, and by what was decoded.
namespace HatPicture {
constexpr int maxSide = 512;

// The picture, or nothing when the bytes are no picture or declare one too large.
std::optional<QImage> read(const QByteArray& data);
}
