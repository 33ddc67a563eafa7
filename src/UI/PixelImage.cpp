/*
 * Draws the held QImage stretched over the whole item with no smoothing. Depending on its flags,
 * it can crop the image around its centre to the item's aspect ratio, clip to rounded corners and
 * grey it. setImage stores the picture, notifies and schedules a repaint.
 */
#include "UI/PixelImage.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The picture without colour, its transparency kept.
QImage greyed(const QImage& image)
{
    // ARGB32 makes every pixel exactly one QRgb, which the scan-line cast relies on.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // qGray gives a weighted brightness, not a plain average of the channels.
            const int level = qGray(line[x]);
            line[x] = qRgba(level, level, level, qAlpha(line[x]));
        }
    }
    return grey;
}

}

PixelImage::PixelImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
    setSmooth(false);
}

void PixelImage::setImage(const QImage& image)
{
    m_image = image;
    Q_EMIT imageChanged();
    update();
}

void PixelImage::paint(QPainter* painter)
{
    if (m_image.isNull())
        return;
    const QRectF target(0, 0, width(), height());
    QRectF source = m_image.rect();
    // Both heights are checked so neither ratio divides by zero.
    if (m_cropToFill && target.height() > 0 && source.height() > 0) {
        const double targetRatio = target.width() / target.height();
        // For example, a 200x100 image in a square item becomes a 100x100 source, then centred at
        // x 50.
        if (source.width() / source.height() > targetRatio)
            source.setWidth(source.height() * targetRatio);
        else
            source.setHeight(source.width() / targetRatio);
        source.moveCenter(QRectF(m_image.rect()).center());
    }
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(target, m_cornerRadius, m_cornerRadius);
        // Antialiasing smooths only the clip's curved edge; image scaling stays unsmoothed below.
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setClipPath(clip);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The grey copy is rebuilt on every paint.
    painter->drawImage(target, m_greyscale ? greyed(m_image) : m_image, source);
}
