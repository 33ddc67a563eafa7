#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A symbol (by the names Symbol takes) filled with a linear gradient from its top-leading corner
// to its bottom-trailing one, as the loot box's gift is drawn.
class GradientSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(QColor from READ from WRITE setFrom NOTIFY changed)
    Q_PROPERTY(QColor to READ to WRITE setTo NOTIFY changed)

public:
    explicit GradientSymbol(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    qreal size() const { return m_size; }
    QColor from() const { return m_from; }
    QColor to() const { return m_to; }
    void setName(const QString& name);
    void setSize(qreal size);
    void setFrom(const QColor& colour);
    void setTo(const QColor& colour);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    void refresh();

    QString m_name;
    qreal m_size = 16;
    QColor m_from;
    QColor m_to;
};
