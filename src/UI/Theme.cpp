/*
 * Serves QML one shared theme object. Every colour is read from the application palette at the
 * moment it is asked for, and an event filter on the application emits changed when that palette
 * changes, so bindings pick up the new colours. Text styles come from a fixed table of names with
 * a point size and a weight. An unknown style name falls back to "body".
 */
#include "UI/Theme.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QQmlEngine>

namespace {

struct TextStyle {
    int size; // points, which are logical pixels here
    QFont::Weight weight;
};

const QHash<QString, TextStyle>& textStyles()
{
    // Built once, on the first call, and shared by size() and font().
    static const QHash<QString, TextStyle> styles = {
        {QStringLiteral("title"), {22, QFont::Normal}},
        {QStringLiteral("title2"), {17, QFont::Normal}},
        {QStringLiteral("title3"), {15, QFont::Normal}},
        {QStringLiteral("headline"), {13, QFont::DemiBold}},
        {QStringLiteral("subheadline"), {11, QFont::Normal}},
        {QStringLiteral("body"), {13, QFont::Normal}},
        {QStringLiteral("caption"), {10, QFont::Normal}},
        {QStringLiteral("caption2"), {10, QFont::Light}},
    };
    return styles;
}

// Read again on every call, so colours follow a palette change without any cache to clear.
QPalette palette()
{
    return QGuiApplication::palette();
}

}

Theme::Theme()
{
    // The desktop's palette can change while we run (a switch to a dark theme).
    qGuiApp->installEventFilter(this);
}

Theme& Theme::shared()
{
    // Created on first use and shared by C++ and every QML engine.
    static Theme theme;
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    // Without C++ ownership the QML engine could try to delete this static object.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT changed();
    // Returning false lets the palette event go on to its other receivers.
    return false;
}

bool Theme::isDark() const
{
    // A window colour with lightness 0.2 counts as dark, and one at 0.9 counts as light.
    return palette().color(QPalette::Window).lightnessF() < 0.5;
}

QColor Theme::primary() const
{
    return palette().color(QPalette::WindowText);
}

QColor Theme::secondary() const
{
    QColor color = primary();
    // The primary text colour at 55% opacity.
    color.setAlphaF(0.55);
    return color;
}

QColor Theme::accent() const
{
    return palette().color(QPalette::Highlight);
}

QColor Theme::controlBackground() const
{
    // Cards and buttons stand out from the window as the desktop's input fields do.
    return palette().color(QPalette::Base);
}

QColor Theme::windowBackground() const
{
    return palette().color(QPalette::Window);
}

int Theme::size(const QString& style)
{
    // An unknown style gives the body size, 13.
    return textStyles().value(style, textStyles().value(QStringLiteral("body"))).size;
}

QFont Theme::font(const QString& style, const QString& design, int weight) const
{
    const TextStyle text = textStyles().value(style, textStyles().value(QStringLiteral("body")));
    // Only "monospaced" starts from the system fixed font; every other design starts from the
    // application font.
    QFont font = design == QLatin1String("monospaced") ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QGuiApplication::font();
    if (design == QLatin1String("rounded"))
        font.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Comfortaa"), QStringLiteral("Quicksand"), font.family()});
    font.setPixelSize(text.size);
    // A weight of 0 or below keeps the style's own weight, so "headline" gives 13 pixels DemiBold.
    // A weight of 700 gives bold.
    font.setWeight(weight > 0 ? QFont::Weight(weight) : text.weight);
    return font;
}
