#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The screens' vocabulary of text styles and colours. The named colours have a light and a dark
// variant, and the roles come from the desktop's palette, so every screen follows a light or a
// dark theme and changes with it.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor controlBackground READ controlBackground NOTIFY changed)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY changed)
    Q_PROPERTY(QColor gray READ gray NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor mint READ mint NOTIFY changed)
    Q_PROPERTY(QColor blue READ blue NOTIFY changed)
    Q_PROPERTY(QColor cyan READ cyan NOTIFY changed)
    Q_PROPERTY(QColor purple READ purple NOTIFY changed)
    Q_PROPERTY(QColor pink READ pink NOTIFY changed)
    Q_PROPERTY(QColor yellow READ yellow NOTIFY changed)
    Q_PROPERTY(QColor orange READ orange NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    Q_PROPERTY(QColor indigo READ indigo NOTIFY changed)
    Q_PROPERTY(QColor brown READ brown NOTIFY changed)

public:
    static Theme& shared();
    static Theme* create(QQmlEngine*, QJSEngine*);

    bool isDark() const;
    QColor primary() const;
    QColor secondary() const;
    QColor accent() const;
    QColor controlBackground() const;
    QColor windowBackground() const;
    QColor gray() const { return named(0x8E8E93, 0x98989D); }
    QColor green() const { return named(0x34C759, 0x30D158); }
    QColor mint() const { return named(0x00C7BE, 0x63E6E2); }
    QColor blue() const { return named(0x007AFF, 0x0A84FF); }
    QColor cyan() const { return named(0x32ADE6, 0x64D2FF); }
    QColor purple() const { return named(0xAF52DE, 0xBF5AF2); }
    QColor pink() const { return named(0xFF2D55, 0xFF375F); }
    QColor yellow() const { return named(0xFFCC00, 0xFFD60A); }
    QColor orange() const { return named(0xFF9500, 0xFF9F0A); }
    QColor red() const { return named(0xFF3B30, 0xFF453A); }
    QColor indigo() const { return named(0x5856D6, 0x5E5CE6); }
    QColor brown() const { return named(0xA2845E, 0xAC8E68); }

    // A text style by its name: "title", "title2", "title3", "headline", "subheadline", "body",
    // "caption", "caption2"; design "default", "rounded" or "monospaced"; weight as QFont::Weight
    // (0 keeps the style's own). An unknown style is the body style.
    Q_INVOKABLE QFont font(const QString& style, const QString& design = QStringLiteral("default"), int weight = 0) const;
    // The size of a text style in points (logical pixels), for layouts that size themselves by it.
    Q_INVOKABLE static int size(const QString& style);

    // Text must read at 4.5:1 at least (WCAG AA). The contrast ratio of two colours, from 1 to 21;
    // a translucent colour counts as drawn over the other one.
    Q_INVOKABLE static double contrast(const QColor& ink, const QColor& ground);
    // White or black, whichever reads better on a filled button or badge of this colour.
    Q_INVOKABLE static QColor textOn(const QColor& fill);
    // The ink itself when it reads on the ground; otherwise the ink darkened (on a light ground)
    // or lightened (on a dark one) just enough to read.
    Q_INVOKABLE static QColor legible(const QColor& ink, const QColor& ground);
    static constexpr double minimumTextContrast = 4.5;

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme();
    QColor named(QRgb light, QRgb dark) const { return QColor::fromRgb(isDark() ? dark : light); }
};
