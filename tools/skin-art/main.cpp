// skin-art: writes the frames of the default character, or of every catalogue design.
//   skin-art cat FOLDER       the four frames of the default skin into FOLDER
//   skin-art catalogue FOLDER FOLDER/<name>/ for every catalogue design
//   skin-art sheet FILE.png   every design and pose on one enlarged sheet, to look at
//   skin-art icons FOLDER     the application's icon, the default cat, as FOLDER/<n>x<n>/apps/wumpets.png
//   skin-art upload FOLDER    the catalogue as a backend stores it: FOLDER/<id>/ and FOLDER/catalogue.json
#include "SkinArt/SkinArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "skin-art: %s\n", qPrintable(message));
    return 1;
}

bool writeSheet(const QString& path)
{
    QList<SkinArt::Design> designs = SkinArt::catalogue();
    designs.prepend(SkinArt::defaultCat());
    constexpr int scale = 4;
    constexpr int cell = SkinArt::frameSize * scale + 8;
    QImage sheet(4 * cell, int(designs.size()) * cell, QImage::Format_ARGB32);
    sheet.fill(QColor(0xee, 0xee, 0xf2));
    QPainter painter(&sheet);
    for (int row = 0; row < designs.size(); ++row) {
        for (int pose = 0; pose < 4; ++pose) {
            const QImage frame = SkinArt::render(designs[row], SkinArt::Pose(pose));
            painter.drawImage(QRect(pose * cell + 4, row * cell + 4, SkinArt::frameSize * scale, SkinArt::frameSize * scale), frame);
        }
    }
    painter.end();
    return sheet.save(path, "PNG");
}

// The cat at rest, cut to its drawn pixels and centred on a square, at each theme size.
bool writeIcons(const QString& folder, QString* error)
{
    const QImage frame = SkinArt::render(SkinArt::defaultCat(), SkinArt::Pose::idle);
    QRect drawn;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (qAlpha(frame.pixel(x, y)) > 0)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    const int side = std::max(drawn.width(), drawn.height());
    QImage square(side, side, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    QPainter(&square).drawImage(QPoint((side - drawn.width()) / 2, (side - drawn.height()) / 2), frame.copy(drawn));
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir)
            || !square.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .save(dir + QStringLiteral("/wumpets.png"), "PNG")) {
            *error = QStringLiteral("cannot write the icons into ") + dir;
            return false;
        }
    }
    return true;
}

// The frames under each skin's id, and the rows (without their frame addresses, which depend on
// where they are uploaded) in catalogue.json.
bool writeUpload(const QString& folder, QString* error)
{
    QJsonArray rows;
    for (const SkinArt::CatalogueEntry& entry : SkinArt::catalogueEntries()) {
        if (!SkinArt::writeFrames(entry.design, folder + QLatin1Char('/') + entry.id, error))
            return false;
        QJsonObject row{{"id", entry.id}, {"name", entry.design.name}, {"display_name", entry.design.displayName},
            {"rarity", entry.design.rarity}, {"is_active", entry.isActive}};
        row.insert("lootbox_eligible", entry.lootboxEligible ? QJsonValue(*entry.lootboxEligible) : QJsonValue(QJsonValue::Null));
        rows.append(row);
    }
    QFile manifest(folder + QStringLiteral("/catalogue.json"));
    if (!manifest.open(QIODevice::WriteOnly) || manifest.write(QJsonDocument(rows).toJson()) < 0) {
        *error = QStringLiteral("cannot write ") + manifest.fileName();
        return false;
    }
    return true;
}

}

int main(int argc, char** argv)
{
    QGuiApplication::setAttribute(Qt::AA_PluginApplication); // no display needed
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: skin-art cat|catalogue|icons|upload FOLDER, or skin-art sheet FILE.png"));
    const QString& target = args[2];
    QString error;
    if (args[1] == QLatin1String("cat"))
        return SkinArt::writeFrames(SkinArt::defaultCat(), target, &error) ? 0 : fail(error);
    if (args[1] == QLatin1String("catalogue")) {
        for (const SkinArt::Design& design : SkinArt::catalogue()) {
            if (!SkinArt::writeFrames(design, target + QLatin1Char('/') + design.name, &error))
                return fail(error);
        }
        return 0;
    }
    if (args[1] == QLatin1String("upload"))
        return writeUpload(target, &error) ? 0 : fail(error);
    if (args[1] == QLatin1String("icons"))
        return writeIcons(target, &error) ? 0 : fail(error);
    if (args[1] == QLatin1String("sheet"))
        return writeSheet(target) ? 0 : fail(QStringLiteral("cannot write ") + target);
    return fail(QStringLiteral("unknown command ") + args[1]);
}
