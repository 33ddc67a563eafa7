/*
 * Supplies the screens' colours and fonts, taken from the application palette and a fixed table of
 * text styles, plus helpers that choose readable text colours by contrast ratio. One shared
 * instance, handed to QML under C++ ownership, watches the application's events. It emits changed
 * when the palette changes, so every QML binding re-reads the palette-derived colours.
 */
#include "UI/Kit/Theme.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>

#include <QQmlEngine>
#include <algorithm>
#include <cmath>

namespace {

// One row of the style table: its size and its default weight.
struct TextStyle {
    int size; // points, which are logical pixels here
    QFont::Weight weight;
};

// Built once on first call. Any name not listed here is treated as "body" by the callers.
const QHash<QString, TextStyle>& textStyles()
{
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

QPalette palette()
{
    return QGuiApplication::palette();
}

double relativeLuminance(const QColor& colour)
{
    // Converts each sRGB channel to linear light, then weights red, green and blue to give
    // luminance from 0 (black) to 1 (white).
    const auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

QColor over(const QColor& ink, const QColor& ground)
{
    // Composites the ink at its own alpha over the ground; the ground's alpha is ignored. Example:
    // black at alpha 0.5 over white gives grey 0.5.
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + ground.redF() * (1 - a)), float(ink.greenF() * a + ground.greenF() * (1 - a)),
        float(ink.blueF() * a + ground.blueF() * (1 - a)));
}

}

Theme::Theme()
{
    // The desktop's palette can change while we run (a switch to a dark theme).
    qGuiApp->installEventFilter(this);
}

Theme& Theme::shared()
{
    static Theme theme;
    return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the event go on to its usual receivers.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT changed();
    return false;
}

bool Theme::isDark() const
{
    // A window colour with lightness below 0.5 counts as a dark theme.
    return palette().color(QPalette::Window).lightnessF() < 0.5;
}

QColor Theme::primary() const
{
    return palette().color(QPalette::WindowText);
}

QColor Theme::secondary() const
{
    QColor color = primary();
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

double Theme::contrast(const QColor& ink, const QColor& ground)
{
    // Example: white on black gives (1 + 0.05) / (0 + 0.05) = 21. Two equal colours give 1. Taking
    // max over min makes the order of the two colours irrelevant.
    const double a = relativeLuminance(over(ink, ground)) + 0.05;
    const double b = relativeLuminance(ground) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

QColor Theme::textOn(const QColor& fill)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // On a tie, white is chosen.
    return contrast(white, fill) >= contrast(black, fill) ? white : black;
}

QColor Theme::legible(const QColor& ink, const QColor& ground)
{
    // The loop mixes the opaque ink toward black or white in steps of 0.05, and returns the first
    // mix that reaches the minimum contrast.
    const QColor opaque = over(ink, ground);
    const QColor toward = textOn(ground);
    // Twenty steps toward black or white; the last one is black or white itself, which reads.
    for (int step = 0; step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor mixed = QColor::fromRgbF(float(opaque.redF() + (toward.redF() - opaque.redF()) * t),
            float(opaque.greenF() + (toward.greenF() - opaque.greenF()) * t),
            float(opaque.blueF() + (toward.blueF() - opaque.blueF()) * t));
        if (contrast(mixed, ground) >= minimumTextContrast)
            return step == 0 ? ink : mixed;
    }
    return toward;
}

int Theme::size(const QString& style)
{
    // An unknown style gives the body size, 13.
    return textStyles().value(style, textStyles().value(QStringLiteral("body"))).size;
}

QFont Theme::font(const QString& style, const QString& design, int weight) const
{
    const TextStyle text = textStyles().value(style, textStyles().value(QStringLiteral("body")));
    // "monospaced" starts from the system's fixed-width font. Any other design starts from the
    // application font.
    QFont font = design == QLatin1String("monospaced") ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QGuiApplication::font();
    if (design == QLatin1String("rounded"))
        font.setFamilies({QStringLiteral("Nunito"), QStringLiteral("Comfortaa"), QStringLiteral("Quicksand"), font.family()});
    font.setPixelSize(text.size);
    // A positive weight overrides the style's own, for example 700 for bold.
    font.setWeight(weight > 0 ? QFont::Weight(weight) : text.weight);
    return font;
}
