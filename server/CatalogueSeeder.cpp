/*
 * Seeds a fresh database. For each catalogue entry it draws the four frames into the storage
 * folder, then inserts a skin row whose four URLs point at those frames by storage path. It then
 * makes one bonk code for each tier from 1 to 3. The codes come from newCode, which picks each
 * character with the secure random source.
 */
#include "CatalogueSeeder.h"

#include "BackendDatabase.h"
#include "Platform/SecureRandom.h"
#include "SkinArt/SkinArt.h"

#include <stdexcept>

namespace CatalogueSeeder {

QStringList seed(BackendDatabase& database, const QString& storageFolder)
{
    for (const SkinArt::CatalogueEntry& entry : SkinArt::catalogueEntries()) {
        QString error;
        // The frames are written before the row, so when a drawing fails the runtime_error is
        // thrown before that entry's row is inserted.
        if (!SkinArt::writeFrames(entry.design, storageFolder + QStringLiteral("/skins/") + entry.id, &error))
            throw std::runtime_error(error.toStdString());
        const QString base = QStringLiteral("/storage/v1/object/public/skins/") + entry.id + QLatin1Char('/');
        BackendDatabase::SkinRow row;
        row.id = entry.id;
        row.name = entry.design.name;
        row.displayName = entry.design.displayName;
        row.rarity = entry.design.rarity;
        row.idleUrl = base + QStringLiteral("idle.png");
        row.tapLeftUrl = base + QStringLiteral("tap_left.png");
        row.tapRightUrl = base + QStringLiteral("tap_right.png");
        row.tapBothUrl = base + QStringLiteral("tap_both.png");
        row.isActive = entry.isActive;
        row.lootboxEligible = entry.lootboxEligible;
        database.insertSkin(row);
    }
    QStringList codes;
    for (int tier = 1; tier <= 3; ++tier) {
        codes.append(newCode());
        database.insertCode(codes.last(), tier);
    }
    return codes;
}

QString newCode()
{
    // No I, O, 0 or 1: nothing that reads as another character.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code = QStringLiteral("FLUMB-");
    for (int i = 0; i < 8; ++i) {
        // The dash goes in before the fifth character, so a code has the form FLUMB-, then four
        // characters, a dash and four more.
        if (i == 4)
            code += QLatin1Char('-');
        // sizeof counts the terminating NUL, hence the minus one: that leaves 32 characters, so
        // bounded picks an index from 0 to 31.
        code += QLatin1Char(alphabet[SecureRandom::shared().bounded(sizeof alphabet - 1)]);
    }
    return code;
}

}
