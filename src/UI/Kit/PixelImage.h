#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A picture held in memory (a skin frame just downloaded), drawn to the item's size without
// smoothing, so that pixel art keeps its hard edges. It can fill the item keeping its proportions
// (the excess cut off), inside rounded corners, and with less colour (saturation 0: grey).
class PixelImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool cropToFill MEMBER m_cropToFill NOTIFY imageChanged)
    Q_PROPERTY(double cornerRadius MEMBER m_cornerRadius NOTIFY imageChanged)
    Q_PROPERTY(double saturation MEMBER m_saturation NOTIFY imageChanged)

public:
    explicit PixelImage(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void imageChanged();

private:
    QImage m_image;
    bool m_cropToFill = false;
    double m_cornerRadius = 0;
    double m_saturation = 1.0;
};
