#pragma once

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

class CloudSkinService;
class HttpAccess;

// The onboarding's backdrop of skins: the area cut into columns x rows cells, each showing one of
// the catalogue's idle frames (the images taken in turn), at 80 % of the cell, 40 % opaque, drawn
// without smoothing.
class SkinGridBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY changed)
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY changed)
    Q_PROPERTY(int imageCount READ imageCount NOTIFY changed)

public:
    static constexpr int maxImages = 24;

    explicit SkinGridBackground(QQuickItem* parent = nullptr);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    void setColumns(int columns);
    void setRows(int rows);
    int imageCount() const { return int(m_images.size()); }
    void setImages(QList<QImage> images);

    // The image the cell shows: (row x columns + column) modulo the image count, when below it.
    static std::optional<int> imageIndex(int row, int column, int columns, int imageCount);
    // The idle frames of the catalogue's first 24 skins, fetched one after another; a skin whose
    // frame cannot be had is skipped. A catalogue that cannot be fetched gives none, with a line.
    static QCoro::Task<QList<QImage>> loadImages(CloudSkinService& cloud, HttpAccess& http);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    int m_columns = 8;
    int m_rows = 6;
    QList<QImage> m_images;
};
