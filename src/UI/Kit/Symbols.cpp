/*
 * Loads the embedded icon font once and maps the screens' symbol names to the ligature text that
 * draws each symbol in that font. shared builds the one instance on first use. create hands that
 * same instance to QML. glyph looks a name up in a static table. Drawing code such as
 * GradientSymbol, or QML through fontFamily, sets the family and draws the returned text.
 */
#include "UI/Kit/Symbols.h"

#include <QFontDatabase>
#include <QQmlEngine>
#include <QResource>

Symbols::Symbols()
{
    // Handed over where the resource lies (it is stored uncompressed): the font database keeps
    // what it is given for good, and a file it opens itself is read into a copy of half a megabyte.
    const QResource resource(QStringLiteral(":/Wumpets/fonts/MaterialIcons-Regular.ttf"));
    // fromRawData does not copy the bytes, so the resource's memory must stay valid for as long as
    // the font database uses it. A compressed resource yields a decompressed copy instead.
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()))
        : resource.uncompressedData();
    // addApplicationFontFromData returns -1 on failure, and applicationFontFamilies(-1) gives an
    // empty list.
    const int font = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(font);
    // If the font failed to load the family is empty, and glyph text is then drawn in whatever
    // font Qt falls back to.
    m_fontFamily = families.isEmpty() ? QString() : families.first();
}

Symbols& Symbols::shared()
{
    // A function-local static is built on the first call, with initialisation that is thread-safe,
    // and it lives until the program exits.
    static Symbols symbols;
    return symbols;
}

Symbols* Symbols::create(QQmlEngine*, QJSEngine*)
{
    // C++ ownership stops the QML engine from deleting a static object it did not allocate.
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

QString Symbols::glyph(const QString& symbolName) const
{
    // QHash::value returns an empty QString for a name that is not in the table.
    return table().value(symbolName);
}

// The table is built on first call and shared afterwards. Several names share one ligature, for
// example "pawprint" and "pawprint.fill" both map to "pets", so those pairs draw the same symbol.
const QHash<QString, QString>& Symbols::table()
{
    // Each name the screens use, and the Material Icons ligature closest to it.
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("pawprint"), QStringLiteral("pets")},
        {QStringLiteral("pawprint.fill"), QStringLiteral("pets")},
        {QStringLiteral("gift.fill"), QStringLiteral("redeem")},
        {QStringLiteral("flame.fill"), QStringLiteral("local_fire_department")},
        {QStringLiteral("crown.fill"), QStringLiteral("workspace_premium")},
        {QStringLiteral("sparkles"), QStringLiteral("auto_awesome")},
        {QStringLiteral("lock.fill"), QStringLiteral("lock")},
        {QStringLiteral("star.fill"), QStringLiteral("star")},
        {QStringLiteral("diamond.fill"), QStringLiteral("diamond")},
        {QStringLiteral("circle.fill"), QStringLiteral("circle")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check_circle")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("verified")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("cancel")},
        {QStringLiteral("plus.circle.fill"), QStringLiteral("add_circle")},
        {QStringLiteral("pencil.circle.fill"), QStringLiteral("edit")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("warning")},
        {QStringLiteral("gear"), QStringLiteral("settings")},
        {QStringLiteral("gearshape.fill"), QStringLiteral("settings")},
        {QStringLiteral("person.2"), QStringLiteral("group")},
        {QStringLiteral("person.2.fill"), QStringLiteral("group")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("pan_tool")},
        {QStringLiteral("eye"), QStringLiteral("visibility")},
        {QStringLiteral("eye.slash"), QStringLiteral("visibility_off")},
        {QStringLiteral("envelope.fill"), QStringLiteral("email")},
        {QStringLiteral("door.left.hand.open"), QStringLiteral("meeting_room")},
        {QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("logout")},
        {QStringLiteral("arrow.up.right.square"), QStringLiteral("open_in_new")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")},
        {QStringLiteral("arrow.2.squarepath"), QStringLiteral("autorenew")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron_right")},
        {QStringLiteral("chart.bar.fill"), QStringLiteral("bar_chart")},
        {QStringLiteral("bubble.left.and.bubble.right.fill"), QStringLiteral("forum")},
        {QStringLiteral("1.circle.fill"), QStringLiteral("looks_one")},
        {QStringLiteral("2.circle.fill"), QStringLiteral("looks_two")},
        {QStringLiteral("3.circle.fill"), QStringLiteral("looks_3")},
        {QStringLiteral("dice"), QStringLiteral("casino")},
        {QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        {QStringLiteral("power"), QStringLiteral("power_settings_new")},
        {QStringLiteral("link"), QStringLiteral("link")},
        {QStringLiteral("calendar"), QStringLiteral("calendar_month")},
        {QStringLiteral("sum"), QStringLiteral("functions")},
    };
    // The reference stays valid for the rest of the run, because the table is static.
    return symbols;
}
