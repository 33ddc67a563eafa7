#include "CatalogueSeeder.h"

#include "BackendDatabase.h"
#include "Platform/SecureRandom.h"
#include "SkinArt.h"

#include <QUuid>
#include <stdexcept>

namespace {

// A fixed namespace, so each catalogue skin keeps its id from one data folder to the next.
const QUuid catalogueNamespace(QStringLiteral("{6f1c2a9e-3b57-4d2e-9a41-0c5e7b8d2f13}"));

bool isBonkTier(const QString& name)
{
    return name.startsWith(QLatin1String("Bonk_tier_"));
}

bool isRetired(const QString& name)
{
    return name == QLatin1String("ghost") || name == QLatin1String("pumpkin");
}

}

namespace CatalogueSeeder {

QStringList seed(BackendDatabase& database, const QString& storageFolder)
{
    int index = 0;
    for (const SkinArt::Design& design : SkinArt::catalogue()) {
        const QString id = isBonkTier(design.name) ? design.name
                                                   : QUuid::createUuidV5(catalogueNamespace, design.name).toString(QUuid::WithoutBraces);
        QString error;
        if (!SkinArt::writeFrames(design, storageFolder + QStringLiteral("/skins/") + id, &error))
            throw std::runtime_error(error.toStdString());
        const QString base = QStringLiteral("/storage/v1/object/public/skins/") + id + QLatin1Char('/');
        BackendDatabase::SkinRow row;
        row.id = id;
        row.name = design.name;
        row.displayName = design.displayName;
        row.rarity = design.rarity;
        row.idleUrl = base + QStringLiteral("idle.png");
        row.tapLeftUrl = base + QStringLiteral("tap_left.png");
        row.tapRightUrl = base + QStringLiteral("tap_right.png");
        row.tapBothUrl = base + QStringLiteral("tap_both.png");
        row.isActive = !isRetired(design.name);
        // Bonk skins come only from codes. A few rows leave the flag unset, which clients read as true.
        if (isBonkTier(design.name))
            row.lootboxEligible = false;
        else if (index++ % 5 != 0)
            row.lootboxEligible = true;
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
        if (i == 4)
            code += QLatin1Char('-');
        code += QLatin1Char(alphabet[SecureRandom::shared().bounded(sizeof alphabet - 1)]);
    }
    return code;
}

}
