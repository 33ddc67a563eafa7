/*
 * Draws one named symbol as a gradient-filled outline. Each setter stores its value and calls
 * refresh, which makes the implicit size a square of the symbol size, emits changed and schedules
 * a repaint. paint gets the glyph and font family from the shared Symbols instance, turns the
 * glyph into a path, centres it and fills it.
 */
#include "UI/Kit/GradientSymbol.h"

#include "UI/Kit/Symbols.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

GradientSymbol::GradientSymbol(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GradientSymbol::setName(const QString& name)
{
    m_name = name;
    refresh();
}

void GradientSymbol::setSize(qreal size)
{
    m_size = size;
    refresh();
}

void GradientSymbol::setFrom(const QColor& colour)
{
    m_from = colour;
    refresh();
}

void GradientSymbol::setTo(const QColor& colour)
{
    m_to = colour;
    refresh();
}

void GradientSymbol::refresh()
{
    setImplicitSize(m_size, m_size);
    Q_EMIT changed();
    update();
}

void GradientSymbol::paint(QPainter* painter)
{
    QFont font(Symbols::shared().fontFamily());
    // A size below 1, such as 0.4 (int gives 0), becomes 1 pixel.
    font.setPixelSize(qMax(1, int(m_size)));
    QPainterPath path;
    // A name missing from the table gives empty text, so the path is empty and nothing is filled.
    path.addText(0, QFontMetricsF(font).ascent(), font, Symbols::shared().glyph(m_name));
    const QRectF bounds = path.boundingRect();
    // Centred in the item, whatever the glyph's own margins.
    path.translate(QPointF(width(), height()) / 2 - bounds.center());
    // The gradient spans the centred glyph's own bounds, not the whole item.
    QLinearGradient fill(path.boundingRect().topLeft(), path.boundingRect().bottomRight());
    fill.setColorAt(0, m_from);
    fill.setColorAt(1, m_to);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, fill);
}
