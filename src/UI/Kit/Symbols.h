#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The symbols the screens name ("pawprint.fill", "gift.fill" ...), drawn from the Material Icons
// font embedded in the application: one table from each name to the font's ligature for it.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    static Symbols& shared();
    static Symbols* create(QQmlEngine*, QJSEngine*);

    // The embedded font's family, loaded on first use.
    QString fontFamily() const { return m_fontFamily; }
    // The text that draws the symbol in that font; empty for a name the table lacks.
    Q_INVOKABLE QString glyph(const QString& symbolName) const;
    static const QHash<QString, QString>& table();

private:
    Symbols();

    QString m_fontFamily;
};
