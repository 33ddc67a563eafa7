/*
 * Paints an image held in memory, stretched to the item without smoothing. setImage stores the
 * picture and repaints. paint chooses the source region, which is the whole image or a centred
 * crop with the item's proportions. It then clips to rounded corners when asked, and draws a
 * greyer copy when saturation is below 1.
 */
#include "UI/Kit/PixelImage.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The picture with its colours moved toward grey (saturation 0: grey, 1: as it is), its
// transparency kept.
QImage desaturated(const QImage& image, double saturation)
{
    // ARGB32 lets each scan line be read as 32-bit QRgb values, whatever format the source had.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    const auto mix
        = [saturation](int level, int channel) { return qBound(0, int(std::lround(level + (channel - level) * saturation)), 255); };
    for (int y = 0; y < result.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int level = qGray(line[x]);
            line[x] = qRgba(mix(level, qRed(line[x])), mix(level, qGreen(line[x])), mix(level, qBlue(line[x])), qAlpha(line[x]));
        }
    }
    return result;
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
    // Example: a 64×32 image (ratio 2) in a 100×100 item (ratio 1) keeps a 32×32 source, moved to
    // the image's centre (x 16 to 48). The height checks avoid dividing by zero.
    if (m_cropToFill && target.height() > 0 && source.height() > 0) {
        const double targetRatio = target.width() / target.height();
        if (source.width() / source.height() > targetRatio)
            source.setWidth(source.height() * targetRatio);
        else
            source.setHeight(source.width() / targetRatio);
        source.moveCenter(QRectF(m_image.rect()).center());
    }
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(target, m_cornerRadius, m_cornerRadius);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setClipPath(clip);
    }
    // With smoothing off, each image pixel stays a hard-edged block when scaled up.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // A negative saturation counts as 0. The grey copy is rebuilt on every paint.
    painter->drawImage(target, m_saturation < 1.0 ? desaturated(m_image, std::max(0.0, m_saturation)) : m_image, source);
}
