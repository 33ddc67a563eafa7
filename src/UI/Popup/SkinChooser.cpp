/*
 * Holds the skin list shared by the skin-picking screens and turns it into QML cell maps.
 * reloadSkins rebuilds the combined list, caches each idle frame and calls updateCells, which
 * subclasses override to rebuild their cells. The skins-changed notification triggers a reload;
 * the selection notification and changes to owned skins or tiers only refresh cells. Choosing
 * writes the preference and posts the selection notification, which also reaches this chooser's
 * own observer.
 */
#include "UI/Popup/SkinChooser.h"

#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Models/RawValue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Preferences.h"
#include "Rewards/RewardManager.h"

namespace {

QString skinColour(const std::optional<QString>& colour)
{
    static const QStringList known = {QStringLiteral("orange"), QStringLiteral("brown"), QStringLiteral("green"), QStringLiteral("pink")};
    // No colour, or any colour outside the four known names, falls back to gray; for example
    // "blue" gives "gray".
    return colour && known.contains(*colour) ? *colour : QStringLiteral("gray");
}

}

SkinChooser::SkinChooser(Services services, QObject* parent)
    : QObject(parent)
    , m_services(services)
{
    m_services.notifications.observe(SkinManager::skinsDidChange, this, [this](const QVariantMap&) { reloadSkins(); });
    // The selection may change elsewhere too (the opening screen's equip, the other window).
    m_services.notifications.observe(QStringLiteral("SkinDidChange"), this, [this](const QVariantMap&) { updateCells(); });
    // Points change with every press; only the owned skins and tiers matter here.
    connect(&m_services.rewards, &RewardManager::playerStateChanged, this, [this] {
        const PlayerState& state = m_services.rewards.playerState();
        // Comparing against the last shown copies skips the frequent point-only updates, which
        // would otherwise rebuild every cell.
        if (state.ownedSkinIds != m_shownOwned || state.unlockedBonkTiers != m_shownTiers) {
            m_shownOwned = state.ownedSkinIds;
            m_shownTiers = state.unlockedBonkTiers;
            updateCells();
        }
    });
    // Seeded with the current state, so the first point change is not taken for an ownership
    // change.
    m_shownOwned = m_services.rewards.playerState().ownedSkinIds;
    m_shownTiers = m_services.rewards.playerState().unlockedBonkTiers;
}

QString SkinChooser::selectedSkin() const
{
    // With nothing stored, the selection is the "cat" skin.
    return m_services.preferences.string(selectedSkinKey).value_or(QStringLiteral("cat"));
}

bool SkinChooser::isSkinOwned(const Skin& skin) const
{
    // Skins without remote frame addresses are always owned; the others need their id among the
    // player's owned ids.
    return !skin.remoteURLs || m_services.rewards.playerState().ownedSkinIds.contains(skin.id);
}

QVariantList SkinChooser::unlockedTiers() const
{
    QVariantList tiers;
    // Always three entries, index 0 being tier 1, so QML can index by tier minus one.
    for (qint64 tier = 1; tier <= 3; ++tier)
        tiers.append(m_services.rewards.playerState().unlockedBonkTiers.contains(tier));
    return tiers;
}

QList<Skin> SkinChooser::offeredCustomSkins() const
{
    // Other players' skins are downloaded only to draw them; they are not the player's to pick,
    // and a catalogue skin seen on someone else is offered once, from the catalogue.
    QList<Skin> offered;
    for (const Skin& skin : m_services.skins.customSkins()) {
        if (!skin.remoteURLs)
            offered.append(skin);
    }
    return offered;
}

void SkinChooser::reloadSkins()
{
    // The order is the display order: shipped, built-in, the player's custom skins, then cloud.
    m_allSkins = m_services.skins.shippedSkins() + m_services.skins.builtInSkins() + offeredCustomSkins() + m_services.skins.cloudSkins();
    m_idleImages.clear();
    for (const Skin& skin : std::as_const(m_allSkins))
        m_idleImages.insert(skin.id, skin.getFrame(SkinFrame::idle).value_or(QImage()));
    updateCells();
}

QVariantList SkinChooser::cellsOf(const QList<Skin>& skins) const
{
    QVariantList cells;
    const QString selected = selectedSkin();
    for (const Skin& skin : skins) {
        const bool owned = isSkinOwned(skin);
        const std::optional<ItemRarity> rarity = skin.remoteURLs ? m_services.cloud.getSkinRarity(skin.id) : std::nullopt;
        cells.append(QVariantMap{{QStringLiteral("id"), skin.id}, {QStringLiteral("name"), skin.name},
            {QStringLiteral("displayName"), skin.displayName},
            {QStringLiteral("tooltip"), owned ? skin.name : skin.name + QStringLiteral(" (Locked - Open loot boxes to unlock)")},
            {QStringLiteral("isOwned"), owned}, {QStringLiteral("isSelected"), selected == skin.name},
            {QStringLiteral("rarity"), rarity ? QString(rawValue(*rarity)) : QString()}, {QStringLiteral("colour"), skinColour(skin.color)},
            {QStringLiteral("hasImage"), !m_idleImages.value(skin.id).isNull()}});
    }
    return cells;
}

const Skin* SkinChooser::find(const QString& id) const
{
    const auto skin = std::find_if(m_allSkins.cbegin(), m_allSkins.cend(), [&](const Skin& s) { return s.id == id; });
    // Returns a pointer into m_allSkins, valid only until the next reloadSkins replaces the list.
    return skin == m_allSkins.cend() ? nullptr : &*skin;
}

void SkinChooser::choose(const QString& name)
{
    m_services.preferences.setString(selectedSkinKey, name);
    m_services.notifications.post(QStringLiteral("SkinDidChange"), {{QStringLiteral("skin"), name}});
}
