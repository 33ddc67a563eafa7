/*
 * Splits the SkinChooser base's skins into three QML sections. The base does the lookup, ownership
 * and choice. Selecting a skin goes through the base's choose and then refreshes the cells.
 */
#include "UI/Settings/SkinCollection.h"

#include "Character/SkinManager.h"

SkinCollection::SkinCollection(Services services, QObject* parent)
    : SkinChooser(services, parent)
{
    // Loading runs once here, before QML reads any property.
    reloadSkins();
}

QVariantList SkinCollection::cloudCells() const
{
    // The shipped skins come first in this section, followed by the cloud ones.
    return cellsOf(m_services.skins.shippedSkins() + m_services.skins.cloudSkins());
}

QVariantList SkinCollection::builtInCells() const
{
    return cellsOf(m_services.skins.builtInSkins());
}

QVariantList SkinCollection::customCells() const
{
    return cellsOf(offeredCustomSkins());
}

void SkinCollection::select(const QString& id)
{
    const Skin* skin = find(id);
    // An unknown id or a skin not owned is ignored, and no cells are rebuilt.
    if (!skin || !isSkinOwned(*skin))
        return;
    choose(skin->name);
    // The cells are rebuilt so the newly chosen skin shows as selected.
    updateCells();
}
