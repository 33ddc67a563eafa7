/*
 * Paints a columns x rows grid, each cell taking an image by its cell number modulo the image
 * count. It also loads that image list from the skin catalogue. The setters clamp sizes to at
 * least 1, emit changed and request a repaint; paint asks imageIndex for each cell.
 */
#include "UI/Onboarding/SkinGridBackground.h"

#include "Character/CloudSkinService.h"
#include "Platform/Error.h"
#include "Platform/HttpAccess.h"
#include "Platform/Log.h"

#include <QPainter>

SkinGridBackground::SkinGridBackground(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void SkinGridBackground::setColumns(int columns)
{
    // The clamp keeps paint's division by m_columns (and m_rows below) away from zero.
    m_columns = qMax(1, columns);
    Q_EMIT changed();
    update();
}

void SkinGridBackground::setRows(int rows)
{
    m_rows = qMax(1, rows);
    Q_EMIT changed();
    update();
}

void SkinGridBackground::setImages(QList<QImage> images)
{
    m_images = std::move(images);
    Q_EMIT changed();
    update();
}

std::optional<int> SkinGridBackground::imageIndex(int row, int column, int columns, int imageCount)
{
    // For example, row 1, column 2, 8 columns, 5 images: 10 % 5 = 0. With no images the modulo
    // uses 1, giving 0, which is not below 0, so the cell stays empty.
    const int index = (row * columns + column) % qMax(1, imageCount);
    return index < imageCount ? std::optional<int>(index) : std::nullopt;
}

QCoro::Task<QList<QImage>> SkinGridBackground::loadImages(CloudSkinService& cloud, HttpAccess& http)
{
    QList<CloudSkin> catalogue;
    try {
        catalogue = co_await cloud.fetchSkinCatalog();
    } catch (const Error& error) {
        Log::line(QStringLiteral("Failed to load skin images: ") + error.description());
        co_return {};
    }
    QList<QImage> images;
    // mid also copes with a catalogue of fewer than maxImages skins.
    for (const CloudSkin& skin : catalogue.mid(0, maxImages)) {
        // StrictMode rejects malformed text; relative URLs are skipped too, since no base exists
        // to resolve them.
        const QUrl url(skin.idleURL, QUrl::StrictMode);
        if (!url.isValid() || url.isRelative())
            continue;
        try {
            // Requests run one after another; a failed request or undecodable body just leaves
            // that skin out.
            const HttpAccess::Response response = co_await http.get(url);
            const QImage image = QImage::fromData(response.body);
            if (!image.isNull())
                images.append(image);
        } catch (const Error&) {
        }
    }
    co_return images;
}

void SkinGridBackground::paint(QPainter* painter)
{
    // Cells divide the item evenly; fractional sizes are kept as qreal.
    const qreal cellWidth = width() / m_columns;
    const qreal cellHeight = height() / m_rows;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setOpacity(0.4);
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const std::optional<int> index = imageIndex(row, column, m_columns, imageCount());
            if (!index)
                continue;
            const QRectF cell(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
            // The image fills 80 % of the cell, centred: a 100x80 cell gets an 80x64 image offset
            // by 10,8.
            const QSizeF size = cell.size() * 0.8;
            painter->drawImage(QRectF(cell.center() - QPointF(size.width(), size.height()) / 2, size), m_images[*index]);
        }
    }
}
