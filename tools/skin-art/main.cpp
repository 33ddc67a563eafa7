// skin-art: writes the frames of the default character, or of every catalogue design.
//   skin-art cat FOLDER       the four frames of the default skin into FOLDER
//   skin-art catalogue FOLDER FOLDER/<name>/ for every catalogue design
//   skin-art sheet FILE.png   every design and pose on one enlarged sheet, to look at
#include "SkinArt.h"

#include <QGuiApplication>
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

}

int main(int argc, char** argv)
{
    QGuiApplication::setAttribute(Qt::AA_PluginApplication); // no display needed
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: skin-art cat|catalogue FOLDER, or skin-art sheet FILE.png"));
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
    if (args[1] == QLatin1String("sheet"))
        return writeSheet(target) ? 0 : fail(QStringLiteral("cannot write ") + target);
    return fail(QStringLiteral("unknown command ") + args[1]);
}
