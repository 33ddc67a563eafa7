/*
 * Reads skin rows from the backend's REST endpoint and stores their frames on disk, one folder per
 * row id. fetchRows is the single request path: it builds the address, sends the key headers,
 * bounds the catalogue's size and parses each row. fetchSkinCatalog adds a five-minute cache in
 * memory, whose rows also answer getSkinRarity. getCachedSkinPath chains the rest: a complete
 * folder is returned at once, else the row is fetched and its missing frames downloaded one at a
 * time.
 */
#include "Character/CloudSkinService.h"

#include "Character/CloudSkinError.h"
#include "Character/SkinFrameFile.h"
#include "Platform/AppConfig.h"
#include "Platform/Clock.h"
#include "Platform/JsonReader.h"
#include "Platform/Log.h"
#include "Platform/SafeFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

CloudSkinService::CloudSkinService(const AppConfig& config, HttpAccess& http, Clock& clock, QString skinCacheRoot)
    : m_supabaseURL(config.backendURL)
    , m_supabaseAnonKey(config.anonKey)
    , m_backendProblem(config.localBackendProblem)
    , m_http(http)
    , m_clock(clock)
    , m_cacheRoot(std::move(skinCacheRoot))
{
}

HttpAccess::Headers CloudSkinService::restHeaders() const
{
    const QByteArray key = m_supabaseAnonKey.toUtf8();
    // The same key goes out twice, as the apikey header and as a bearer token.
    return {{"Content-Type", "application/json"}, {"apikey", key}, {"Authorization", "Bearer " + key}};
}

QCoro::Task<QList<CloudSkin>> CloudSkinService::fetchRows(QString pathAndQuery)
{
    const QUrl url = QUrl::fromEncoded((m_supabaseURL + pathAndQuery).toUtf8(), QUrl::StrictMode);
    if (!HttpAccess::isHttpUrl(url))
        throw CloudSkinError::invalidURL();
    const HttpAccess::Response response = co_await m_http.get(url, restHeaders(), 60'000, maxCatalogueBytes);
    if (!response.isSuccess())
        throw CloudSkinError::fetchFailed();
    const QJsonArray rows = JsonReader::asArray(JsonReader::parse(response.body), QStringLiteral("skins"));
    // Example: 1500 rows keep the first 1000 and log one line; the other 500 are never parsed.
    const qsizetype kept = std::min(rows.size(), maxCatalogueRows);
    if (kept < rows.size())
        Log::line(QStringLiteral("The skin catalogue has %1 rows; only the first %2 are kept").arg(rows.size()).arg(kept));
    QList<CloudSkin> skins;
    skins.reserve(kept);
    for (qsizetype i = 0; i < kept; ++i)
        skins.append(CloudSkin::fromJson(rows[i], QStringLiteral("skins[%1]").arg(i)));
    co_return skins;
}

QCoro::Task<QList<CloudSkin>> CloudSkinService::fetchSkinCatalog()
{
    // Reused while under 300 seconds have passed and the catalogue is non-empty: fetched at 1000,
    // a call at 1299 reuses it and one at 1300 fetches again; an empty answer is fetched again on
    // every call.
    if (m_lastFetchTime && m_clock.now().secondsSinceReference - m_lastFetchTime->secondsSinceReference < cacheDuration
        && !m_cloudSkins.isEmpty())
        co_return QList<CloudSkin>(m_cloudSkins); // a copy: returning the member itself would move it out
    QList<CloudSkin> skins = co_await fetchRows(QStringLiteral("/rest/v1/skins?is_active=eq.true&select=*"));
    // Both are set only after fetchRows returns, so a failed fetch throws and leaves the previous
    // catalogue and time in place.
    m_cloudSkins = skins;
    m_lastFetchTime = m_clock.now();
    co_return skins;
}

QCoro::Task<std::optional<CloudSkin>> CloudSkinService::fetchSkin(QString id)
{
    // Percent-encoded, so an id cannot add filters or parameters of its own.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(id));
    // Example: an id of a&b is sent as a%26b.
    const QList<CloudSkin> rows = co_await fetchRows(QStringLiteral("/rest/v1/skins?id=eq.") + encoded + QStringLiteral("&select=*"));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

QCoro::Task<void> CloudSkinService::downloadAndCacheSkin(CloudSkin row)
{
    const QString directory = cacheDirectory(row.id);
    const SkinRemoteURLs urls = row.remoteURLs();
    for (const SkinFrame frame : allCases<SkinFrame>()) {
        const QString file = directory + QLatin1Char('/') + frameFileName(frame);
        // Any existing file counts as done, so a retry after a failure resumes with the first
        // frame still missing.
        if (QFileInfo::exists(file))
            continue;
        const QUrl url(urls.url(frame), QUrl::StrictMode);
        if (!url.isValid() || url.isRelative())
            throw CloudSkinError::invalidURL();
        const HttpAccess::Response response = co_await m_http.get(url);
        // save throws when the body is refused or cannot be written, which ends the loop.
        SkinFrameFile::save(response, file, frame);
    }
}

QCoro::Task<std::optional<QString>> CloudSkinService::getCachedSkinPath(QString id)
{
    if (isSkinCached(id))
        co_return cacheDirectory(id);
    const std::optional<CloudSkin> row = co_await fetchSkin(id);
    if (!row)
        co_return std::nullopt;
    co_await downloadAndCacheSkin(*row);
    co_return cacheDirectory(row->id);
}

bool CloudSkinService::isSkinCached(const QString& id) const
{
    // The name check runs first, so an unsafe id reads as not cached instead of throwing as
    // cacheDirectory would.
    return SafeFileName::isSafe(id) && Skin::folderHasAllFrames(m_cacheRoot + QLatin1Char('/') + id);
}

std::optional<ItemRarity> CloudSkinService::getSkinRarity(const QString& id) const
{
    // Only the catalogue in memory is searched: before a first fetch, or for an inactive skin,
    // this gives nothing.
    for (const CloudSkin& row : m_cloudSkins) {
        if (row.id == id)
            return row.itemRarity();
    }
    return std::nullopt;
}

QString CloudSkinService::skinCacheDirectory() const
{
    QDir().mkpath(m_cacheRoot); // a failure shows up at the first write
    return m_cacheRoot;
}

QString CloudSkinService::cacheDirectory(const QString& id) const
{
    SafeFileName::require(id, QStringLiteral("the skin id"));
    const QString directory = skinCacheDirectory() + QLatin1Char('/') + id;
    QDir().mkpath(directory);
    return directory;
}
