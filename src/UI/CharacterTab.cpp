/*
 * Turns the skin manager's three lists into one cell map per skin for the grid, caching idle
 * frames and keeping each cell's owned and selected state current. Selecting an owned skin stores
 * its name in preferences and posts SkinDidChange. A cloud skin still missing frames is downloaded
 * first by a coroutine that then finishes the selection. Cells are rebuilt when the skin lists
 * change, on SkinDidChange from anywhere, and when owned skins or bonk tiers change. Two busy
 * flags, one per coroutine, stop a second download or refresh from starting while one runs.
 */
#include "UI/CharacterTab.h"

#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Models/RawValue.h"
#include "Platform/Error.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Preferences.h"
#include "Rewards/RewardManager.h"


namespace {

// Known colour names pass through unchanged. A missing or other name, such as "blue", becomes
// "gray".
QString skinColour(const std::optional<QString>& colour)
{
    static const QStringList known = {QStringLiteral("orange"), QStringLiteral("brown"), QStringLiteral("green"), QStringLiteral("pink")};
    return colour && known.contains(*colour) ? *colour : QStringLiteral("gray");
}


}

CharacterTab::CharacterTab(SkinManager& skins, CloudSkinService& cloud, RewardManager& rewards, Preferences& preferences,
    NotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , m_skins(skins)
    , m_cloud(cloud)
    , m_rewards(rewards)
    , m_preferences(preferences)
    , m_notifications(notifications)
{
    notifications.observe(SkinManager::skinsDidChange, this, [this](const QVariantMap&) { reloadSkins(); });
    // The selection may change elsewhere too (the opening screen's equip).
    notifications.observe(QStringLiteral("SkinDidChange"), this, [this](const QVariantMap&) { updateCells(); });
    // Points change with every press; only the owned skins and tiers matter here.
    connect(&rewards, &RewardManager::playerStateChanged, this, [this] {
        // Compared with the snapshot the last updateCells took, so a change to points alone
        // rebuilds nothing.
        const PlayerState& state = m_rewards.playerState();
        if (state.ownedSkinIds != m_shownOwned || state.unlockedBonkTiers != m_shownTiers)
            updateCells();
    });
    reloadSkins();
}

QString CharacterTab::selectedSkin() const
{
    // The selection is stored by name, not id. When nothing is stored it falls back to "cat", the
    // name of SkinArt::defaultCat.
    return m_preferences.string(selectedSkinKey).value_or(QStringLiteral("cat"));
}

bool CharacterTab::isSkinOwned(const Skin& skin) const
{
    // A skin without remote URLs (built-in or custom) is always owned. A cloud skin is owned only
    // when its id is in the player's owned list.
    return !skin.remoteURLs || m_rewards.playerState().ownedSkinIds.contains(skin.id);
}

QVariantList CharacterTab::unlockedTiers() const
{
    QVariantList tiers;
    // Always three entries, for tiers 1 to 3. For example, unlocked tiers {2} give [false, true,
    // false].
    for (qint64 tier = 1; tier <= 3; ++tier)
        tiers.append(m_rewards.playerState().unlockedBonkTiers.contains(tier));
    return tiers;
}

void CharacterTab::reloadSkins()
{
    // The cell order follows this concatenation: built-in, then custom, then cloud. Idle frames
    // are read here once per reload. A skin with no idle frame stores a null image, which hasImage
    // reports as false.
    m_allSkins = m_skins.builtInSkins() + m_skins.customSkins() + m_skins.cloudSkins();
    m_idleImages.clear();
    for (const Skin& skin : std::as_const(m_allSkins))
        m_idleImages.insert(skin.id, skin.getFrame(SkinFrame::idle).value_or(QImage()));
    updateCells();
}

QVariantMap CharacterTab::cell(const Skin& skin) const
{
    const bool owned = isSkinOwned(skin);
    // Rarity is asked for only for cloud skins; every other skin gets an empty string.
    const std::optional<ItemRarity> rarity = skin.remoteURLs ? m_cloud.getSkinRarity(skin.id) : std::nullopt;
    // isSelected matches the stored preference against the skin's name, since the selection is
    // kept by name.
    return {{QStringLiteral("id"), skin.id}, {QStringLiteral("name"), skin.name},
        {QStringLiteral("tooltip"), owned ? skin.name : skin.name + QStringLiteral(" (Locked - Open loot boxes to unlock)")},
        {QStringLiteral("isOwned"), owned}, {QStringLiteral("isSelected"), selectedSkin() == skin.name},
        {QStringLiteral("rarity"), rarity ? QString(rawValue(*rarity)) : QString()}, {QStringLiteral("colour"), skinColour(skin.color)},
        {QStringLiteral("hasImage"), !m_idleImages.value(skin.id).isNull()}};
}

void CharacterTab::updateCells()
{
    QVariantList cells;
    for (const Skin& skin : m_allSkins)
        cells.append(cell(skin));
    m_cells = cells;
    // The snapshot that the playerStateChanged filter in the constructor compares against.
    m_shownOwned = m_rewards.playerState().ownedSkinIds;
    m_shownTiers = m_rewards.playerState().unlockedBonkTiers;
    Q_EMIT cellsChanged();
}

void CharacterTab::selectSkin(const QString& id)
{
    const auto skin = std::find_if(m_allSkins.cbegin(), m_allSkins.cend(), [&](const Skin& s) { return s.id == id; });
    if (skin == m_allSkins.cend() || !isSkinOwned(*skin))
        return;
    // A cloud skin without all its frames is fetched before it can be worn, and download finishes
    // the selection.
    if (skin->remoteURLs && !skin->hasAllFrames()) {
        if (m_isDownloadingSkin)
            return; // one download at a time; the row already says so
        m_isDownloadingSkin = true;
        Q_EMIT busyChanged();
        download(this, id);
        return;
    }
    choose(skin->name);
}

void CharacterTab::choose(const QString& name)
{
    m_preferences.setString(selectedSkinKey, name);
    m_notifications.post(QStringLiteral("SkinDidChange"), {{QStringLiteral("skin"), name}});
    updateCells();
}

// self is valid on entry because selectSkin calls this synchronously. After the await it is
// checked again, since the tab may be destroyed while the fetch runs.
QCoro::Task<void> CharacterTab::download(QPointer<CharacterTab> self, QString id)
{
    SkinManager& skins = self->m_skins;
    std::optional<Skin> fetched;
    std::optional<QString> failure;
    // An Error from the fetch is kept as text, so the busy flag is cleared on both paths before
    // the failure is logged.
    try {
        fetched = co_await skins.getCloudSkin(id);
    } catch (const Error& error) {
        failure = error.description();
    }
    if (!self)
        co_return;
    self->m_isDownloadingSkin = false;
    Q_EMIT self->busyChanged();
    if (failure) {
        Log::line(QStringLiteral("Failed to download skin: ") + *failure);
        co_return;
    }
    // The picked skin's name, whatever the call returned.
    const auto picked = std::find_if(self->m_allSkins.cbegin(), self->m_allSkins.cend(), [&](const Skin& s) { return s.id == id; });
    // Name precedence: the fetched skin's name, else the name in the current list, else the id
    // itself.
    const QString name = fetched ? fetched->name : picked != self->m_allSkins.cend() ? picked->name : id;
    self->choose(name);
    // Reloading after choose picks up the newly downloaded frames, so the cell's hasImage and
    // idleImage now reflect them.
    self->reloadSkins();
}

void CharacterTab::refreshCloudSkins()
{
    // A request while a refresh is running is dropped. The flag clears only after the load
    // finishes and the lists are reloaded.
    if (m_isRefreshingCloudSkins)
        return;
    m_isRefreshingCloudSkins = true;
    Q_EMIT busyChanged();
    refresh(this);
}

QCoro::Task<void> CharacterTab::refresh(QPointer<CharacterTab> self)
{
    co_await self->m_skins.loadCloudSkins();
    if (!self)
        co_return;
    self->reloadSkins();
    self->m_isRefreshingCloudSkins = false;
    Q_EMIT self->busyChanged();
}
