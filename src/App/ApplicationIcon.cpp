/*
 * Returns the first icon it can make: the size-named PNGs under the hicolor folder beside
 * resourceDir, each added at its own size; else the desktop theme's icon; else a paw glyph painted
 * on a transparent 64-pixel square.
 */
#include "App/ApplicationIcon.h"

#include "UI/Kit/Symbols.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace ApplicationIcon {

QIcon load(const QString& resourceDir)
{
    QIcon icon;
    const QDir themes(resourceDir + QStringLiteral("/../icons/hicolor"));
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file = themes.filePath(QStringLiteral("%1x%1/apps/wumpets.png").arg(size));
        if (QFileInfo::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    // Null only when none of the seven sizes was found on disk.
    if (!icon.isNull())
        return icon;
    if (QIcon::hasThemeIcon(QStringLiteral("wumpets")))
        return QIcon::fromTheme(QStringLiteral("wumpets"));
    QPixmap paw(64, 64);
    paw.fill(Qt::transparent);
    QPainter painter(&paw);
    QFont font(Symbols::shared().fontFamily());
    font.setPixelSize(56);
    painter.setFont(font);
    painter.setPen(QColor(0xFF, 0x95, 0x00));
    painter.drawText(paw.rect(), Qt::AlignCenter, Symbols::shared().glyph(QStringLiteral("pawprint.fill")));
    painter.end();
    return QIcon(paw);
}

}
