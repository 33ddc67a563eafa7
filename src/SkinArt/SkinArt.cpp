/*
 * Builds 32 by 32 character frames from text grids. The body's left half is mirrored to full
 * width, each design's marking overlays are laid over it, and the two paws are stamped up or down
 * according to the pose, with strike marks beside any paw that is down. render turns the finished
 * grid into an image through the design's palette, falling back to fixed colours for a few
 * letters. writeFrames saves the four poses as PNG files. catalogue lists the shipped designs, and
 * catalogueEntries adds a stable id, an active flag and loot box eligibility to each.
 */
#include "SkinArt/SkinArt.h"

#include <QUuid>

#include <QDir>
#include <QPainter>

namespace SkinArt {

namespace {

    // The left half of the body; the right half is its mirror image.
    const QStringList bodyHalf = {
        "................",
        "................",
        "...OO...........",
        "...OPO..........",
        "...OPPO.........",
        "...OPPBOOOOOOOOO",
        "..OBBBBBBBBBBBBB",
        "..OBBBBBBBBBBBBB",
        ".OBBBBBBBBBBBBBB",
        ".OBBBBBBBBBBBBBB",
        ".OBBBBBBEEBBBBBB",
        ".OBBBBBBEWBBBBBB",
        ".OBBBBBBEEBBBBLL",
        ".OBBBCCBBBBBLLLP",
        ".OBBBBBBBBBLLLLO",
        "..OBBBBBBBBBLLLL",
        "...OOBBBBBBBBBBB",
        "....OBBBBBBBBLLL",
        "...OBBBBBBBBLLLL",
        "..OBBBBBBBBLLLLL",
        "..OBBBBBBBBLLLLL",
        ".OBBBBBBBBBLLLLL",
        ".OBBBBBBBBBLLLLL",
        ".OBBBBBBBBBLLLLL",
        ".OBBBBBBBBBLLLLL",
        ".OSBBBBBBBBBLLLL",
        ".OSBBBBBBBBBBLLL",
        "..OSBBBBBBBBBBBB",
        "..OSSBBBBBBBBBBB",
        "...OOSSSSSSSSSSS",
        ".....OOOOOOOOOOO",
        "................",
    };

    // A paw; K is paw fur (the body colour unless a design gives socks).
    const QStringList paw = {
        ".OOOOO.",
        "OKKKKKO",
        "OKKKKKO",
        "OKOKOKO",
        ".OOOOO.",
    };

    // Where a paw sprite's top-left cell goes on the grid. The mirrored paw's cells land at column
    // frameSize - 1 - column - x, so the pair stays symmetric.
    struct Placement {
        int row;
        int column; // of the left paw; the right paw is mirrored
    };
    // The raised paw covers rows 18 to 22 and columns 1 to 7. The lowered one covers rows 25 to 29
    // and columns 2 to 8, which leaves columns 0 and 1 free for the strike marks.
    constexpr Placement pawUp{18, 1};
    constexpr Placement pawDown{25, 2};

    // Little strike marks beside a paw that hits the desk.
    const QList<QPoint> strikeMarks = {{0, 26}, {1, 27}, {0, 29}, {1, 29}};

    using Grid = QList<QString>;

    // Each row is joined to its own reverse, so a 16-character row becomes 32 and column x matches
    // column 31 - x. For example, O at columns 3 and 4 of a half row also lands at columns 28 and
    // 27. The result has as many rows as the input.
    Grid mirrored(const QStringList& half)
    {
        Grid grid;
        for (const QString& row : half) {
            QString right = row;
            std::reverse(right.begin(), right.end());
            grid.append(row + right);
        }
        return grid;
    }

    // Overlays are given either whole (32 wide) or as a left half that is mirrored.
    Grid overlayGrid(const QStringList& overlay)
    {
        // Only the first row's width is checked. A width of 16 (frameSize / 2) means a left half
        // to mirror, and any other width, 32 included, is used unchanged. An empty list stays
        // empty and draws nothing.
        return !overlay.isEmpty() && overlay.first().size() == frameSize / 2 ? mirrored(overlay) : Grid(overlay);
    }

    // Copies every cell of the sprite that isn't '.' onto the grid, with the sprite's top-left at
    // row and column. When mirror is set, x runs leftwards from frameSize - 1 - column. Nothing
    // here checks bounds, so the sprite must fit inside the 32 by 32 grid at that place, as both
    // paw placements do.
    void stamp(Grid& grid, const QStringList& sprite, int row, int column, bool mirror)
    {
        for (int y = 0; y < sprite.size(); ++y) {
            for (int x = 0; x < sprite[y].size(); ++x) {
                const QChar cell = sprite[y][x];
                if (cell == QLatin1Char('.'))
                    continue;
                // Example: the raised paw at column 1 with mirror set puts its x = 0 at column 30
                // and its x = 6 at column 24.
                const int gx = mirror ? frameSize - 1 - (column + x) : column + x;
                grid[row + y][gx] = cell;
            }
        }
    }

    // Body, shade and light are the only cells a marking may recolour. Outline, pink, eyes, shine,
    // cheeks, paw fur K and '.' are not fur.
    bool isFur(QChar cell)
    {
        return cell == QLatin1Char('B') || cell == QLatin1Char('S') || cell == QLatin1Char('L');
    }

    // Overlays are applied in list order, so a later one wins where two paint the same cell. Each
    // is clipped to the frame, and an overlay shorter than 32 rows touches only its own rows.
    void applyMarkings(Grid& grid, const QList<QStringList>& markings)
    {
        for (const QStringList& marking : markings) {
            const Grid overlay = overlayGrid(marking);
            for (int y = 0; y < overlay.size() && y < frameSize; ++y) {
                for (int x = 0; x < overlay[y].size() && x < frameSize; ++x) {
                    const QChar cell = overlay[y][x];
                    if (cell == QLatin1Char('.'))
                        continue;
                    // Markings colour the fur only; accessories are drawn over anything.
                    const bool accessory = cell == QLatin1Char('A') || cell == QLatin1Char('G');
                    // A marking letter lands only where the body already has B, S or L, so an eye
                    // patch leaves the eye and ear cells as they are. A and G also land on outline
                    // and '.' cells, which is how the crown shows above the head in rows 1 to 4.
                    if (accessory || isFur(grid[y][x]))
                        grid[y][x] = cell;
                }
            }
        }
    }

    // The order matters: markings come first, then the paws over them, then the strike marks. A
    // marking therefore never recolours a drawn paw cell, and the paws keep their K fur and O
    // outline.
    Grid compose(const Design& design, Pose pose)
    {
        Grid grid = mirrored(bodyHalf);
        applyMarkings(grid, design.markings);
        // idle raises both paws, tapLeft lowers the unmirrored left paw, tapRight the mirrored
        // right one, and tapBoth both.
        const bool leftDown = pose == Pose::tapLeft || pose == Pose::tapBoth;
        const bool rightDown = pose == Pose::tapRight || pose == Pose::tapBoth;
        // The first pass draws the left paw as given and the second the mirrored right paw. Only a
        // lowered paw gets strike marks, mirrored the same way from columns 0 and 1 to columns 31
        // and 30.
        for (const bool mirror : {false, true}) {
            const bool down = mirror ? rightDown : leftDown;
            const Placement at = down ? pawDown : pawUp;
            stamp(grid, paw, at.row, at.column, mirror);
            if (down) {
                for (const QPoint& mark : strikeMarks)
                    grid[mark.y()][mirror ? frameSize - 1 - mark.x() : mark.x()] = QLatin1Char('I');
            }
        }
        return grid;
    }

    // The design's palette is checked first, so it can override even the fixed fallbacks below:
    // midnight sets E, W and C, and tuxedo sets K. A letter outside the palette with no case here
    // comes out magenta.
    QColor colour(const Design& design, QChar cell)
    {
        if (design.palette.contains(cell))
            return design.palette.value(cell);
        switch (cell.unicode()) {
        case 'K':
            // Paw fur defaults to the body colour, so the paws match the body unless the design
            // sets K.
            return design.palette.value(QLatin1Char('B'));
        case 'E':
            return QColor(0x2b, 0x1b, 0x14);
        case 'W':
            return Qt::white;
        case 'I':
            return QColor(0xff, 0xf3, 0xb0);
        case 'C':
            return QColor(0xf7, 0xa3, 0x8b);
        case 'P':
            return QColor(0xf4, 0x8f, 0xb1);
        default:
            return Qt::magenta; // a letter without a colour shows up at once
        }
    }

    // QColor::fromRgb ignores the alpha byte of a QRgb, so the six-digit literals used below come
    // out fully opaque. A repeated letter keeps its last colour, because QMap::insert replaces.
    QMap<QChar, QColor> palette(std::initializer_list<std::pair<char, QRgb>> entries)
    {
        QMap<QChar, QColor> map;
        for (const auto& [letter, rgb] : entries)
            map.insert(QLatin1Char(letter), QColor::fromRgb(rgb));
        return map;
    }

    // Fills Design in member order: name, display name, rarity, palette, markings. With no
    // markings the plain body is drawn.
    Design design(const char* name, const char* displayName, const char* rarity, std::initializer_list<std::pair<char, QRgb>> colours,
        QList<QStringList> markings = {})
    {
        return {QString::fromUtf8(name), QString::fromUtf8(displayName), QString::fromUtf8(rarity), palette(colours), std::move(markings)};
    }

    // Markings, as left halves unless 32 wide.
    const QStringList tabby = {
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "...........M...M",
        "...........M...M",
        "............M...",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "..MM............",
        "................",
        "..MMM...........",
        "................",
        "..MM............",
    };

    // A left half like tabby but with more marks. Stripes on the head in rows 6 to 8 and down the
    // side to row 26, mirrored to both sides.
    const QStringList boldStripes = {
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "..........M.M..M",
        "..........M.M..M",
        "...........M....",
        "..MM............",
        "................",
        "..MM............",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "..MMM...........",
        "................",
        "..MMMM..........",
        "................",
        "..MMMM..........",
        "................",
        "..MMM...........",
        "................",
        "...MM...........",
    };

    // Rows 2 to 5 cover the ear and rows 9 to 13 surround the eye at columns 8 and 9. Because M
    // only replaces fur, the eye, the ear outline and the pink cells stay visible inside the
    // patch.
    const QStringList eyePatches = {
        "................",
        "................",
        "...MM...........",
        "...MMM..........",
        "...MMMM.........",
        "...MMMM.........",
        "................",
        "................",
        "................",
        ".......MMM......",
        "......MMMMM.....",
        "......MMMMM.....",
        "......MMMMM.....",
        ".......MMM......",
    };

    // Drawn with A and G, which ignore the fur rule, so it sits on the transparent cells above the
    // head. Once mirrored it spans columns 11 to 20.
    const QStringList crown = {
        "................",
        "...........A...A",
        "...........AA.AA",
        "...........AAGAA",
        "...........AAAAA",
    };

    // Once mirrored, the band runs across rows 7 and 8 from column 2 to column 29, with G cells at
    // columns 14 to 17 in the middle. Being an accessory, it also covers the outline at columns 2
    // and 29.
    const QStringList headband = {
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "..AAAAAAAAAAAAAA",
        "..AAAAAAAAAAAAAG",
        "..............GG",
    };

    // M cells, so the crest only colours fur. Once mirrored it occupies rows 6 to 8 in columns 13
    // to 18.
    const QStringList flameCrest = {
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "..............MM",
        ".............MMM",
        "..............M.",
    };

    // 32 wide, so it is used unmirrored and the spots differ on each side. The A spots draw over
    // any cell, the M spots only over fur.
    const QStringList calicoSpots = {
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "...MMMM.................AAAA....",
        "..MMMMMM...............AAAAAA...",
        "..MMMMM.................AAAA....",
        "..MMMM..........................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "......................MMMM......",
        ".....................MMMMMM.....",
        "..AAA................MMMMMMM....",
        "..AAAA................MMMMM.....",
        "..AAA...........................",
        "................................",
        "......................AAA.......",
        ".....................AAAAA......",
        "......................AAA.......",
    };

    // 32 wide and unmirrored, scattering single G cells. As accessory shine they show even where
    // the body has outline or eyes.
    const QStringList starSpeckles = {
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        ".....G...................G......",
        "................................",
        "..............G.................",
        "........................G.......",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "................................",
        "............G...................",
        "...G.............G..............",
        "......................G.........",
        "..........G.....................",
        "..........................G.....",
        ".....G..........................",
        "................G...............",
        "..........................G.....",
        "........G.......................",
        "....................G...........",
    };

}

// The image is cleared to transparent first, so '.' cells need no drawing. Every other cell takes
// its colour from colour(), and every frame comes out 32 by 32 with an alpha background.
QImage render(const Design& design, Pose pose)
{
    const Grid grid = compose(design, pose);
    QImage image(frameSize, frameSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < frameSize; ++y) {
        for (int x = 0; x < frameSize; ++x) {
            const QChar cell = grid[y][x];
            if (cell != QLatin1Char('.'))
                image.setPixelColor(x, y, colour(design, cell));
        }
    }
    return image;
}

// mkpath also succeeds when the folder already exists. Files are written in pose order, and the
// first failure stops the loop, leaving earlier files in place. error is written only on failure
// and must then point to a string.
bool writeFrames(const Design& design, const QString& folder, QString* error)
{
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    const std::pair<Pose, const char*> files[]
        = {{Pose::idle, "idle.png"}, {Pose::tapLeft, "tap_left.png"}, {Pose::tapRight, "tap_right.png"}, {Pose::tapBoth, "tap_both.png"}};
    for (const auto& [pose, file] : files) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        if (!render(design, pose).save(path, "PNG")) {
            *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
    }
    return true;
}

// Named "cat", the name CharacterTab::selectedSkin falls back to. It has tabby markings, with M
// set to the same value as S.
Design defaultCat()
{
    return design("cat", "Cat", "common", {{'B', 0xf4a259}, {'S', 0xd9782d}, {'L', 0xfde7cf}, {'O', 0x4a2c1d}, {'M', 0xd9782d}}, {tabby});
}

// The order matters to catalogueEntries, which sets loot box eligibility by position. tuxedo, sky
// and panda set K, so their paws differ from the body. phoenix and Bonk_tier_3 stack two overlays,
// applied in list order.
QList<Design> catalogue()
{
    return {
        design(
            "smokey", "Smokey", "common", {{'B', 0xa9b1bd}, {'S', 0x8a93a1}, {'L', 0xe6e9ee}, {'O', 0x2f3540}, {'M', 0x7d8696}}, {tabby}),
        design("midnight", "Midnight", "common",
            {{'B', 0x3a3a48}, {'S', 0x2a2a36}, {'L', 0x5a5a6e}, {'O', 0x14141c}, {'E', 0xf4d35e}, {'W', 0xfffbe0}, {'C', 0x6a4a6e}}),
        design("snowball", "Snowball", "common",
            {{'B', 0xf5f5f2}, {'S', 0xdcdcd5}, {'L', 0xffffff}, {'O', 0x6b6b78}, {'E', 0x3d7bd9}, {'P', 0xf6a5c0}}),
        design("cocoa", "Cocoa", "common",
            {{'B', 0x8d5a3b}, {'S', 0x6e4329}, {'L', 0xd9b08c}, {'O', 0x2e1a10}, {'M', 0x6e4329}, {'E', 0x2a7a3a}}, {tabby}),
        design("biscuit", "Biscuit", "common", {{'B', 0xf1d9a7}, {'S', 0xdcbc80}, {'L', 0xfff4dc}, {'O', 0x6b4f2a}}),
        design("patches", "Patches", "common",
            {{'B', 0xfff7ee}, {'S', 0xe8dccd}, {'L', 0xfffaf4}, {'O', 0x4a3b30}, {'M', 0xe69138}, {'A', 0x3b3029}}, {calicoSpots}),
        design("tuxedo", "Tuxedo", "common",
            {{'B', 0x2e2e38}, {'S', 0x1f1f27}, {'L', 0xf7f7f7}, {'O', 0x0d0d12}, {'K', 0xf7f7f7}, {'E', 0x7bc96f}, {'C', 0x55465a}}),
        design("mint", "Mint", "uncommon", {{'B', 0x9ee6c2}, {'S', 0x74cfa5}, {'L', 0xe9fbf2}, {'O', 0x1f5e46}}),
        design("bubblegum", "Bubblegum", "uncommon",
            {{'B', 0xffb3d1}, {'S', 0xf48cb6}, {'L', 0xffe6f0}, {'O', 0x7a2f52}, {'P', 0xff6fa8}, {'C', 0xff8fbf}}),
        design("sky", "Sky", "uncommon", {{'B', 0x9fd3ff}, {'S', 0x6fb4f0}, {'L', 0xe6f4ff}, {'O', 0x1d4a7a}, {'K', 0xffffff}}),
        design(
            "lilac", "Lilac", "uncommon", {{'B', 0xc9b3f5}, {'S', 0xa98ddf}, {'L', 0xefe7ff}, {'O', 0x4a3578}, {'M', 0xa98ddf}}, {tabby}),
        design("tiger", "Tiger", "rare",
            {{'B', 0xff9a3c}, {'S', 0xe5731a}, {'L', 0xfff1dc}, {'O', 0x3a200f}, {'M', 0x2b1a10}, {'E', 0x3f8f3a}}, {boldStripes}),
        design("panda", "Panda", "rare",
            {{'B', 0xf4f4f4}, {'S', 0xdadada}, {'L', 0xffffff}, {'O', 0x222222}, {'M', 0x2b2b2b}, {'K', 0x2b2b2b}, {'W', 0xffffff}},
            {eyePatches}),
        design("golden", "Golden Zomp", "legendary",
            {{'B', 0xffd45c}, {'S', 0xe6b422}, {'L', 0xfff3c4}, {'O', 0x6b4a00}, {'A', 0xd63a5a}, {'G', 0xffe08a}}, {crown}),
        design("cosmic", "Cosmic Zomp", "mythic",
            {{'B', 0x3b2c78}, {'S', 0x2a1f5a}, {'L', 0x6f5bd6}, {'O', 0x120c2a}, {'E', 0xffe66d}, {'G', 0xfff6b0}, {'C', 0x8a5bd6},
                {'P', 0xb48cff}},
            {starSpeckles}),
        design("phoenix", "Phoenix Zomp", "mythic",
            {{'B', 0xff6b3d}, {'S', 0xe0452a}, {'L', 0xffd36b}, {'O', 0x5a1505}, {'M', 0xffb03b}, {'A', 0xffd36b}, {'G', 0xfff6c8}},
            {flameCrest, crown}),
        design("Bonk_tier_1", "Bonk Champion I", "rare",
            {{'B', 0xc8b8a6}, {'S', 0xa8968a}, {'L', 0xf0e6da}, {'O', 0x3d3028}, {'A', 0xcd7f32}, {'G', 0xffe0b0}}, {headband}),
        design("Bonk_tier_2", "Bonk Champion II", "legendary",
            {{'B', 0x8fa3b8}, {'S', 0x6f8399}, {'L', 0xdfe8f1}, {'O', 0x1f2a36}, {'A', 0xc0c8d4}, {'G', 0xffffff}}, {headband}),
        design("Bonk_tier_3", "Bonk Champion III", "mythic",
            {{'B', 0x5b3f8f}, {'S', 0x432d6e}, {'L', 0xb9a3e6}, {'O', 0x180f2b}, {'A', 0xf2c230}, {'G', 0xfff3b0}, {'E', 0xf2c230}},
            {headband, crown}),
        design("ghost", "Ghost", "rare", {{'B', 0xe8ecf7}, {'S', 0xc5cbe0}, {'L', 0xffffff}, {'O', 0x8a93b8}, {'E', 0x4a5580}}),
        design("pumpkin", "Pumpkin", "uncommon",
            {{'B', 0xff8c1a}, {'S', 0xd96a00}, {'L', 0xffc98a}, {'O', 0x4a2300}, {'A', 0x3f7a1f}, {'G', 0x8bc34a}}, {crown}),
    };
}

// Ids are version 5 UUIDs built from the name, so the same name always yields the same id. The
// bonk tiers keep their raw name as the id instead.
QList<CatalogueEntry> catalogueEntries()
{
    // A fixed namespace, so each catalogue skin keeps its id from one backend to the next.
    static const QUuid catalogueNamespace(QStringLiteral("{6f1c2a9e-3b57-4d2e-9a41-0c5e7b8d2f13}"));
    QList<CatalogueEntry> entries;
    // Counts only designs that aren't bonk tiers, since the bonk branch skips the increment. Every
    // fifth of those (index 0, 5, 10, 15) leaves lootboxEligible unset: smokey, patches, lilac and
    // phoenix. The others become true and the bonk tiers false, so reordering the catalogue
    // changes which rows stay unset.
    int index = 0;
    for (const Design& design : catalogue()) {
        const bool bonkTier = design.name.startsWith(QLatin1String("Bonk_tier_"));
        CatalogueEntry entry;
        entry.design = design;
        entry.id = bonkTier ? design.name : QUuid::createUuidV5(catalogueNamespace, design.name).toString(QUuid::WithoutBraces);
        // ghost and pumpkin are the only inactive entries.
        entry.isActive = design.name != QLatin1String("ghost") && design.name != QLatin1String("pumpkin");
        // Bonk skins come only from codes.
        if (bonkTier)
            entry.lootboxEligible = false;
        else if (index++ % 5 != 0)
            entry.lootboxEligible = true;
        entries.append(entry);
    }
    return entries;
}

}
