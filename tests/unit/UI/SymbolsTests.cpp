#include "EventWait.h"
#include "UI/Kit/Symbols.h"

#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QGlyphRun>
#include <QQuickView>
#include <QRegularExpression>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// The glyphs the embedded font draws for a text: one glyph when its ligature exists.
QList<quint32> glyphsFor(const QString& text)
{
    QFont font(Symbols::shared().fontFamily());
    font.setPixelSize(24);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

// The symbol names a QML text passes: `Symbol { name: "..." }`, and properties that pass a
// symbol's name on (`symbol: "..."`, `iconSymbol: "..."`).
QStringList symbolUses(const QString& qml)
{
    static const QRegularExpression uses(QStringLiteral(R"re((?:Symbol\s*\{[^}]*?\bname|\b\w*[sS]ymbol(?:Name)?)\s*:\s*"([^"]+)")re"));
    QStringList names;
    for (auto match = uses.globalMatch(qml); match.hasNext();)
        names.append(match.next().captured(1));
    return names;
}

}

TEST(Symbols, EveryNameInTheTableDrawsOneGlyphOfTheEmbeddedFont)
{
    ASSERT_FALSE(Symbols::shared().fontFamily().isEmpty()) << "the icon font is not in the resources";
    for (auto it = Symbols::table().cbegin(); it != Symbols::table().cend(); ++it) {
        const QList<quint32> glyphs = glyphsFor(it.value());
        ASSERT_EQ(glyphs.size(), 1) << it.key().toStdString() << " -> " << it.value().toStdString() << " is not a ligature of the font";
        EXPECT_NE(glyphs.first(), 0u) << it.key().toStdString();
    }
    EXPECT_TRUE(Symbols::shared().glyph("no.such.symbol").isEmpty());
    EXPECT_GT(glyphsFor("not_an_icon_name").size(), 1); // so one glyph does mean a ligature
}

TEST(Symbols, ASymbolItemDrawsItsGlyph)
{
    QQuickView view;
    view.setColor(Qt::white);
    view.setInitialProperties({{"name", "pawprint.fill"}, {"size", 48}, {"color", QColor(Qt::black)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Wumpets/UI/Kit/Symbol.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.resize(48, 48);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.isExposed(); }));
    const QImage shot = view.grabWindow();
    if (!qEnvironmentVariableIsEmpty("WUMPETS_SHOTS"))
        shot.save(qEnvironmentVariable("WUMPETS_SHOTS") + "/symbol.png");
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 128;
    // A paw print covers a good part of its square; a blank or a box of letters would not look so.
    EXPECT_GT(dark, shot.width() * shot.height() / 8);
    EXPECT_LT(dark, shot.width() * shot.height() * 3 / 4);
}

TEST(Symbols, EveryNameTheScreensUseIsInTheTable)
{
    // The walk must see the uses, or it would pass every screen.
    EXPECT_EQ(symbolUses(R"re(Symbol { name: "gift.fill"; size: 12 } Button { symbol: "lock.fill" })re"),
        (QStringList{"gift.fill", "lock.fill"}));
    QDirIterator files(QStringLiteral(WUMPETS_UI_DIR), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QString& name : symbolUses(QString::fromUtf8(file.readAll())))
            EXPECT_TRUE(Symbols::table().contains(name)) << file.fileName().toStdString() << " uses \"" << name.toStdString() << "\"";
    }
}
