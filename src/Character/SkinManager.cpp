/*
 * Keeps four skin lists and answers which skin a name draws. Shipped skins are complete frame
 * folders under each resource folder's Skins directory, and built-in skins come from a static
 * table. Custom skins are other players' downloads, saved in the record store. Cloud skins are the
 * backend catalogue, whose raw rows are also stored. The constructor fills the lists from disk and
 * the store, and loadCloudSkins replaces the cloud list from the backend. getCloudSkin,
 * ensureCloudSkinCached and refetch point listed entries at cache folders, and registerRemoteSkin
 * downloads peer frames before trimming the custom list. m_catalogueNames is only added to, so a
 * catalogue name stays reserved even when its frames are absent.
 */
#include "Character/SkinManager.h"

#include "Character/CloudSkinError.h"
#include "Character/CloudSkinService.h"
#include "Character/SkinFrameFile.h"
#include "Models/RawValue.h"
#include "Platform/HttpAccess.h"
#include "Platform/Log.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PeerAddress.h"
#include "Platform/SafeFileName.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

// The table is empty, so loadBuiltInSkins builds an empty built-in list.
const QList<SkinManager::BuiltInSkinDefinition> SkinManager::builtInSkinDefinitions = {};

SkinManager::SkinManager(Preferences& preferences, CloudSkinService& cloud, HttpAccess& http, NotificationCenter& notifications,
    QString customSkinsRoot, QStringList resourceFolders, QObject* parent)
    : QObject(parent)
    , m_store(preferences)
    , m_cloud(cloud)
    , m_http(http)
    , m_notifications(notifications)
    , m_customSkinsRoot(std::move(customSkinsRoot))
    , m_resourceFolders(std::move(resourceFolders))
{
    // Each loader fills only its own list, and the cloud list starts from the last stored
    // catalogue before any fetch.
    loadShippedSkins();
    loadBuiltInSkins();
    loadCustomSkins();
    loadCachedCloudSkins();
}

void SkinManager::loadBuiltInSkins()
{
    QList<Skin> skins;
    for (const BuiltInSkinDefinition& definition : builtInSkinDefinitions) {
        Skin skin;
        skin.id = skin.name = QString::fromUtf8(definition.id);
        skin.displayName = QString::fromUtf8(definition.displayName);
        skin.isBuiltIn = true;
        skin.color = QString::fromUtf8(definition.color);
        // Set from the first resource folder whose BuiltInSkins/<id> holds an idle.png, and left
        // empty when no folder does.
        skin.bundlePath = findBundledSkinPath(skin.id);
        skins.append(skin);
    }
    m_builtInSkins = skins;
}

void SkinManager::loadShippedSkins()
{
    m_shippedSkins.clear();
    QStringList seen;
    for (const QString& folder : m_resourceFolders) {
        const QDir skins(folder + QStringLiteral("/Skins"));
        for (const QString& name : skins.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QString path = skins.filePath(name);
            // The first resource folder holding a complete copy of a name wins. An incomplete
            // folder is not marked as seen, so a complete one in a later folder is still taken.
            if (seen.contains(name) || !Skin::folderHasAllFrames(path))
                continue;
            seen.append(name);
            Skin skin;
            skin.id = skin.name = name;
            // Only the first letter is raised and underscores become spaces, so "space_cat" shows
            // as "Space cat".
            skin.displayName = name.left(1).toUpper() + name.mid(1).replace(QLatin1Char('_'), QLatin1Char(' '));
            skin.directoryPath = path;
            m_shippedSkins.append(skin);
        }
    }
}

std::optional<QString> SkinManager::findBundledSkinPath(const QString& id) const
{
    for (const QString& folder : m_resourceFolders) {
        const QString candidate = folder + QStringLiteral("/BuiltInSkins/") + id;
        if (QFileInfo::exists(candidate + QStringLiteral("/idle.png")))
            return candidate;
    }
    return std::nullopt;
}

void SkinManager::loadCustomSkins()
{
    m_customSkins.clear();
    for (const Skin& skin : m_store.loadList<Skin>(customSkinsKey).value_or(QList<Skin>{})) {
        // Stored entries whose folder is gone are dropped from memory only; the store keeps them
        // until the next saveCustomSkins.
        if (skin.directoryPath && QFileInfo::exists(*skin.directoryPath))
            m_customSkins.append(skin);
    }
}

void SkinManager::saveCustomSkins()
{
    m_store.saveList(customSkinsKey, m_customSkins);
}

std::optional<QString> SkinManager::cachedFolder(const QString& id) const
{
    if (!m_cloud.isSkinCached(id))
        return std::nullopt;
    // Gives the cache folder only when the service reports the skin cached.
    return m_cloud.cacheDirectory(id);
}

void SkinManager::loadCachedCloudSkins()
{
    const std::optional<QList<CloudSkin>> stored = m_store.loadList<CloudSkin>(cloudSkinCatalogKey);
    if (!stored)
        return;
    QList<Skin> skins;
    for (const CloudSkin& row : *stored) {
        // Rows whose frames are not cached stay out of the list, but their names still count as
        // ours in isOwnSkinName.
        m_catalogueNames.insert(row.name);
        if (const std::optional<QString> folder = cachedFolder(row.id))
            skins.append(row.toSkin(folder));
    }
    m_cloudSkins = skins;
}

QCoro::Task<void> SkinManager::loadCloudSkins()
{
    // The coroutine can resume after the manager is destroyed, so every resume checks self before
    // touching members.
    QPointer<SkinManager> self(this);
    setLoading(true);
    m_cloudSkinLoadError.reset();
    try {
        const QList<CloudSkin> rows = co_await m_cloud.fetchSkinCatalog();
        if (!self)
            co_return;
        QList<Skin> skins;
        for (const CloudSkin& row : rows) {
            m_catalogueNames.insert(row.name);
            // Unlike the startup load, every row is listed, with a folder only when its frames are
            // cached.
            skins.append(row.toSkin(cachedFolder(row.id)));
        }
        m_cloudSkins = skins;
        // Stored so that the next launch's loadCachedCloudSkins starts from this catalogue.
        m_store.saveList(cloudSkinCatalogKey, rows);
        postSkinsDidChange();
    } catch (const Error& error) {
        if (!self)
            co_return;
        // Kept for cloudSkinLoadError; the cloud list keeps whatever it held before.
        m_cloudSkinLoadError = error.description();
        Log::line(QStringLiteral("Failed to load cloud skins: ") + error.description());
    }
    setLoading(false);
}

QCoro::Task<std::optional<Skin>> SkinManager::getCloudSkin(QString id)
{
    for (const Skin& skin : std::as_const(m_cloudSkins)) {
        if (skin.id == id) {
            // A listed entry is returned only when its frames are complete; otherwise the
            // service's cache and catalogue are asked.
            if (skin.hasAllFrames())
                co_return skin;
            break;
        }
    }
    const std::optional<QString> path = co_await m_cloud.getCachedSkinPath(id);
    if (!path)
        co_return std::nullopt;
    const std::optional<CloudSkin> row = co_await m_cloud.fetchSkin(id);
    if (!row)
        co_return std::nullopt;
    // The returned skin is built from the fresh row, while a listed entry only takes its folder.
    const Skin skin = row->toSkin(path);
    // A listed entry takes the folder too: the character and the grid look skins up in the list.
    const auto listed = std::find_if(m_cloudSkins.begin(), m_cloudSkins.end(), [&](const Skin& s) { return s.id == id; });
    if (listed == m_cloudSkins.end())
        m_cloudSkins.append(skin);
    else
        listed->directoryPath = path;
    postSkinsDidChange();
    co_return skin;
}

QCoro::Task<void> SkinManager::ensureCloudSkinCached(QString id)
{
    if (m_cloud.isSkinCached(id)) {
        // Fetched by someone else (a loot box, the grid): the listed entry learns where.
        if (listCachedFolder(id))
            postSkinsDidChange();
        co_return;
    }
    const std::optional<CloudSkin> row = co_await m_cloud.fetchSkin(id);
    if (!row)
        throw CloudSkinError::skinNotFound();
    co_await m_cloud.downloadAndCacheSkin(*row);
    listCachedFolder(id);
    // Posts even when no listed entry took the folder.
    postSkinsDidChange();
}

void SkinManager::fetchChosenSkin(const QString& name)
{
    const std::optional<Skin> skin = getSkin(name);
    // Nothing is started for an unknown name, a skin with no remote addresses, frames that are
    // already complete, or an id whose loop is already running.
    if (!skin || !skin->remoteURLs || skin->hasAllFrames() || m_refetching.contains(skin->id))
        return;
    m_refetching.insert(skin->id);
    // Not awaited. The id stays in m_refetching until refetch ends, which keeps a second call from
    // starting a second loop.
    refetch(this, skin->id, name);
}

QCoro::Task<void> SkinManager::refetch(QPointer<SkinManager> self, QString id, QString name)
{
    for (int attempt = 0;; ++attempt) {
        bool gone = false;
        try {
            co_await self->ensureCloudSkinCached(id);
            break; // here, and told
        } catch (const CloudSkinError& error) {
            // Errors other than skinNotFound are retried.
            gone = error.errorCase() == CloudSkinError::Case::skinNotFound;
        } catch (const Error&) {
        }
        if (!self || gone)
            break;
        const QList<int>& delays = self->m_refetchDelaysMs;
        // Attempt n waits delays[n], then the last delay. With the defaults, attempt 0 waits 1 s,
        // attempt 2 waits 5 s, and attempt 4 and later wait 30 s. An empty list waits 30 s.
        co_await QCoro::sleepFor(std::chrono::milliseconds(delays.value(attempt, delays.isEmpty() ? 30000 : delays.last())));
        // The loop ends once the player has chosen another skin, so only the chosen skin is
        // retried.
        if (!self || self->m_store.preferences().string(QStringLiteral("selectedSkin")) != name)
            break;
    }
    if (self)
        self->m_refetching.remove(id);
}

bool SkinManager::listCachedFolder(const QString& id)
{
    const QString folder = m_cloud.cacheDirectory(id);
    for (Skin& skin : m_cloudSkins) {
        if (skin.id == id) {
            if (skin.directoryPath == folder)
                return false;
            // Rebuilt from its id, names and remote URLs with the cache folder. The other fields
            // take the values given here, not the old ones.
            skin = Skin{skin.id, skin.name, skin.displayName, folder, false, std::nullopt, skin.remoteURLs, std::nullopt, {}};
            return true;
        }
    }
    // No listed entry with that id leaves the list unchanged.
    return false;
}

QString SkinManager::displayNameFor(const QString& name)
{
    // SkipEmptyParts makes runs of underscores count as one gap.
    QStringList words = QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!words.isEmpty())
        words.removeLast();
    for (QString& word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    const QString joined = words.join(QLatin1Char(' '));
    // A single word leaves nothing after the last is dropped, so "cat" stays "cat".
    return joined.isEmpty() ? name : joined;
}

void SkinManager::registerCustomSkin(const QString& name, const QString& directoryPath, std::optional<SkinRemoteURLs> remoteURLs)
{
    Skin skin;
    skin.id = skin.name = name;
    skin.displayName = displayNameFor(name);
    skin.directoryPath = directoryPath;
    skin.remoteURLs = std::move(remoteURLs);
    // Removing before appending moves a re-registered skin to the end, which makes it the newest
    // for keepCustomSkinsWithinBounds.
    m_customSkins.removeIf([&](const Skin& existing) { return existing.id == name; });
    m_customSkins.append(skin);
    saveCustomSkins();
    postSkinsDidChange();
}

QCoro::Task<void> SkinManager::registerRemoteSkin(QString name, SkinRemoteURLs remoteURLs)
{
    // A shipped or catalogue skin is drawn from our own frames, whatever addresses a peer gives
    // for it: another player's art never takes the name of one of ours.
    if (isOwnSkinName(name)) {
        Log::line(QStringLiteral("[PRESENCE] %1 is drawn from our own frames, not the ones a player named").arg(Log::escaped(name)));
        co_return;
    }
    for (const Skin& skin : std::as_const(m_customSkins)) {
        // An existing complete skin of that name is kept, even when the new addresses differ.
        if (skin.name == name && skin.hasAllFrames())
            co_return;
    }
    // The name becomes a folder under the skins directory, so it is checked before any path is
    // built.
    SafeFileName::require(name, QStringLiteral("the skin name"));
    const QString directory = getSkinsDirectory() + QLatin1Char('/') + name;

    // Every frame is fetched and checked before anything is written: addresses that are refused,
    // or answers that are no frames, leave no folder behind.
    QList<std::pair<SkinFrame, HttpAccess::Response>> frames;
    const QUrl backend(m_cloud.backendURL());
    for (const SkinFrame frame : allCases<SkinFrame>()) {
        const QUrl url(remoteURLs.url(frame), QUrl::StrictMode);
        if (!url.isValid() || url.isRelative())
            continue; // an address that does not parse is skipped
        const std::optional<PeerAddress::Target> target = co_await PeerAddress::check(url, backend);
        if (!target) {
            Log::line(QStringLiteral("[PRESENCE] Refused the frames of %1 from %2: not the backend's storage or a public address")
                          .arg(Log::escaped(name), Log::escaped(url.host().left(253))));
            // Thrown before any file is written, so one refused frame leaves nothing behind.
            throw CloudSkinError::downloadFailed(rawValue(frame));
        }
        // A redirect could lead anywhere the check above would refuse: none is followed.
        const HttpAccess::Response response = co_await m_http.get(target->url, target->headers, 60'000, maxPeerFrameBytes, 0);
        SkinFrameFile::check(response, name + QLatin1Char('/') + frameFileName(frame), frame);
        frames.append({frame, response});
    }
    // When no frame had a usable address, no folder is made, yet the skin is still registered
    // under that directory.
    if (!frames.isEmpty() && !QDir().mkpath(directory))
        throw Error(QStringLiteral("Could not create the folder %1").arg(directory));
    for (const auto& [frame, response] : std::as_const(frames))
        SkinFrameFile::write(response, directory + QLatin1Char('/') + frameFileName(frame));
    registerCustomSkin(name, directory, remoteURLs);
    // Trimming runs after registering, so the new skin is the last one a trim would drop.
    keepCustomSkinsWithinBounds();
}

void SkinManager::keepCustomSkinsWithinBounds()
{
    // Other players' skins are kept for when they come back, but only so many: the oldest go.
    qint64 bytes = 0;
    QList<qint64> sizes;
    for (const Skin& skin : std::as_const(m_customSkins)) {
        qint64 size = 0;
        for (const QFileInfo& file : QDir(skin.directoryPath.value_or(QString())).entryInfoList(QDir::Files))
            size += file.size();
        sizes.append(size);
        bytes += size;
    }
    qsizetype dropped = 0;
    // Drops from the front, oldest first. Example: 52 skins under the byte limit drop the first 2.
    // The loop cannot pass the list's end, because bytes reaches 0 once every entry is dropped.
    while (m_customSkins.size() - dropped > maxCustomSkins || bytes > maxCustomSkinBytes) {
        const Skin& oldest = m_customSkins.at(dropped);
        // Only a folder of our own making is removed.
        if (oldest.directoryPath && QFileInfo(*oldest.directoryPath).absolutePath() == QFileInfo(getSkinsDirectory()).absoluteFilePath())
            QDir(*oldest.directoryPath).removeRecursively();
        bytes -= sizes.at(dropped);
        ++dropped;
    }
    if (dropped == 0)
        return;
    Log::line(QStringLiteral("[PRESENCE] Removed the %1 oldest skins of other players to keep at most %2 (%3 MiB)")
                  .arg(dropped)
                  .arg(maxCustomSkins)
                  .arg(maxCustomSkinBytes / (1024 * 1024)));
    // Entries are removed after the loop so that the indices used inside it stay valid.
    m_customSkins.remove(0, dropped);
    saveCustomSkins();
    postSkinsDidChange();
}

bool SkinManager::isOwnSkinName(const QString& name) const
{
    const auto named
        = [&](const QList<Skin>& list) { return std::any_of(list.begin(), list.end(), [&](const Skin& s) { return s.name == name; }); };
    // Custom skins are not consulted, since they are what this guards against.
    return m_catalogueNames.contains(name) || named(m_shippedSkins) || named(m_builtInSkins) || named(m_cloudSkins);
}

std::optional<Skin> SkinManager::getSkin(const QString& name) const
{
    // Our own skins first. A custom skin (another player's art) under one of their names is never
    // what that name draws, not even while the catalogue's frames are not here yet.
    const auto find = [&](const QList<Skin>& list) -> std::optional<Skin> {
        const auto found = std::find_if(list.begin(), list.end(), [&](const Skin& skin) { return skin.name == name; });
        return found == list.end() ? std::nullopt : std::optional<Skin>(*found);
    };
    for (const QList<Skin>* list : {&m_shippedSkins, &m_builtInSkins, &m_cloudSkins}) {
        if (std::optional<Skin> skin = find(*list))
            return skin;
    }
    // Custom skins are searched only for names none of our lists or the catalogue claims.
    return isOwnSkinName(name) ? std::nullopt : find(m_customSkins);
}

QString SkinManager::getSkinsDirectory() const
{
    // Creates the folder on every call; a failure is not reported.
    QDir().mkpath(m_customSkinsRoot);
    return m_customSkinsRoot;
}

void SkinManager::setLoading(bool loading)
{
    // Emits only on a real change.
    if (m_isLoadingCloudSkins == loading)
        return;
    m_isLoadingCloudSkins = loading;
    Q_EMIT loadingChanged();
}

void SkinManager::postSkinsDidChange()
{
    m_notifications.post(skinsDidChange);
}
