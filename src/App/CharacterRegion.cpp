/*
 * Computes the area of a window that takes presses for a sprite: its current frame's alpha mask,
 * scaled the way the view draws pixel art and centred on centre.
 */
#include "App/CharacterRegion.h"

#include "Character/CharacterSprite.h"

#include <QBitmap>
#include <QImage>

namespace CharacterRegion {

QRegion of(const CharacterSprite& sprite, QPointF centre, double devicePixelRatio)
{
    const double scale = sprite.baseScale();
    const QString framePath = sprite.frameSource().toLocalFile();
    const QImage frame = framePath.isEmpty() ? QImage() : QImage(framePath);
    // A frame that is missing or cannot be read falls back to the sprite's square node box at its
    // base scale.
    if (frame.isNull()) {
        const double box = CharacterSprite::nodeSize * scale;
        return QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box).toRect();
    }
    const double side = CharacterSprite::pixelArtSide(frame.width(), devicePixelRatio) * scale;
    const QImage scaled
        = frame.scaled(QSizeF(side, side * frame.height() / frame.width()).toSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QPoint offset = (centre - QPointF(scaled.width() / 2.0, scaled.height() / 2.0)).toPoint();
    return QRegion(QBitmap::fromImage(scaled.createAlphaMask())).translated(offset);
}

}
