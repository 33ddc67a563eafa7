/*
 * Character tab on top of SkinChooser. Selecting an owned skin equips it at once, or downloads it
 * first when it has remote URLs but not all its frames. A refresh reloads cloud skins. Two flags,
 * one per background task, allow at most one download and one refresh at a time and are announced
 * with busyChanged.
 */
#include "UI/Popup/CharacterTab.h"

#include "Character/SkinManager.h"
#include "Platform/Error.h"
#include "Platform/Log.h"

CharacterTab::CharacterTab(Services services, QObject* parent)
    : SkinChooser(services, parent)
{
    // The skin list is filled as soon as the tab exists.
    reloadSkins();
}

void CharacterTab::updateCells()
{
    m_cells = cellsOf(m_allSkins);
    Q_EMIT cellsChanged();
}

void CharacterTab::selectSkin(const QString& id)
{
    const Skin* skin = find(id);
    // Unknown ids and skins the player does not own are ignored.
    if (!skin || !isSkinOwned(*skin))
        return;
    if (skin->remoteURLs && !skin->hasAllFrames()) {
        if (m_isDownloadingSkin)
            return; // one download at a time; the row already says so
        m_isDownloadingSkin = true;
        Q_EMIT busyChanged();
        download(this, id, skin->name);
        return;
    }
    pick(skin->name);
}

void CharacterTab::pick(const QString& name)
{
    choose(name);
    updateCells();
}

QCoro::Task<void> CharacterTab::download(QPointer<CharacterTab> self, QString id, QString name)
{
    // self is dereferenced before the first suspension, while selectSkin still holds the tab.
    SkinManager& skins = self->m_services.skins;
    std::optional<Skin> fetched;
    std::optional<QString> failure;
    try {
        fetched = co_await skins.getCloudSkin(id);
    } catch (const Error& error) {
        failure = error.description();
    }
    if (!self)
        co_return;
    // The busy flag is cleared only if the tab survived the download, on success and on failure
    // alike.
    self->m_isDownloadingSkin = false;
    Q_EMIT self->busyChanged();
    // A failed download leaves the current selection unchanged.
    if (failure) {
        Log::line(QStringLiteral("Failed to download skin: ") + *failure);
        co_return;
    }
    // The picked skin's name, whatever the call returned.
    self->pick(fetched ? fetched->name : name);
    // Reloaded after the pick so the downloaded frames appear in the list.
    self->reloadSkins();
}

void CharacterTab::refreshCloudSkins()
{
    // A repeated tap while a refresh runs is ignored.
    if (m_isRefreshingCloudSkins)
        return;
    m_isRefreshingCloudSkins = true;
    Q_EMIT busyChanged();
    refresh(this);
}

QCoro::Task<void> CharacterTab::refresh(QPointer<CharacterTab> self)
{
    co_await self->m_services.skins.loadCloudSkins();
    if (!self)
        co_return;
    // The list is reloaded before the busy flag clears, so the new cells arrive with the end of
    // the busy state.
    self->reloadSkins();
    self->m_isRefreshingCloudSkins = false;
    Q_EMIT self->busyChanged();
}
