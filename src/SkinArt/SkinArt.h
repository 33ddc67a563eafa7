#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Pixel-art frames of the character, drawn from text grids: each character of a grid is one
// pixel, looked up in a palette ('.' is transparent). One body, four poses, many looks.
namespace SkinArt {

enum class Pose { idle, tapLeft, tapRight, tapBoth };

// How one skin looks: its colours and the markings drawn over the body.
struct Design {
    QString name;
    QString displayName;
    QString rarity;
    // Palette letters: O outline, B body, S shade, L light (muzzle and belly), P pink (ears,
    // nose, pads), E eyes, W eye shine, C cheeks, M markings, A accessory, G accessory shine.
    QMap<QChar, QColor> palette;
    // Overlays drawn over the body, each a full grid; blank cells leave the body as it is.
    QList<QStringList> markings;
};

constexpr int frameSize = 32;

QImage render(const Design& design, Pose pose);
// Writes idle.png, tap_left.png, tap_right.png and tap_both.png into folder.
bool writeFrames(const Design& design, const QString& folder, QString* error);

// The default character shipped with the application.
Design defaultCat();
// The catalogue of the local backend, the three bonk tier skins and two retired skins included.
QList<Design> catalogue();

// A catalogue skin as every backend lists it: the same id everywhere (the bonk tiers by name, the
// rest a UUID derived from the name), whether it is still offered, and whether loot boxes draw it
// (unset on a few rows, which clients read as true).
struct CatalogueEntry {
    QString id;
    Design design;
    bool isActive = true;
    std::optional<bool> lootboxEligible;
};
QList<CatalogueEntry> catalogueEntries();

}
