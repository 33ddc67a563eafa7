#pragma once

#include "Models/CloudSkin.h"
#include "Platform/Date.h"
#include "Platform/HttpAccess.h"

#include <QCoroTask>
#include <QList>
#include <optional>

struct AppConfig;
class Clock;

// The client of the backend table `skins` and the keeper of the frame cache on disk
// (<cache root>/<row id>/<frame>.png). Every operation runs on the main thread and awaits the
// network without blocking it; that one thread is what keeps the catalogue and its fetch time
// consistent, so they need no lock.
class CloudSkinService {
public:
    static constexpr double cacheDuration = 300.0;
    // The catalogue holds tens of skins; past these bounds it is not one we can show. Rows past
    // the first maxCatalogueRows are left out, with a line.
    static constexpr qsizetype maxCatalogueRows = 1000;
    static constexpr qint64 maxCatalogueBytes = 2 * 1024 * 1024;

    CloudSkinService(const AppConfig& config, HttpAccess& http, Clock& clock, QString skinCacheRoot);

    // The active catalogue, reused for five minutes after a non-empty answer.
    QCoro::Task<QList<CloudSkin>> fetchSkinCatalog();
    // One row by id, active or not; nothing for an unknown id.
    QCoro::Task<std::optional<CloudSkin>> fetchSkin(QString id);
    // Downloads the frames missing from the row's cache directory, in frame order; the first
    // failure ends it and frames written before it stay.
    QCoro::Task<void> downloadAndCacheSkin(CloudSkin row);
    QCoro::Task<std::optional<QString>> getCachedSkinPath(QString id);

    bool isSkinCached(const QString& id) const;
    std::optional<ItemRarity> getSkinRarity(const QString& id) const;
    // Created when missing. Throws Error for an id that is not a plain file name.
    QString cacheDirectory(const QString& id) const;
    QString skinCacheDirectory() const;
    const QString& backendURL() const { return m_supabaseURL; }
    // Why the backend cannot answer when that is known (the local one could not start); else empty.
    const QString& backendProblem() const { return m_backendProblem; }

    const QList<CloudSkin>& cloudSkins() const { return m_cloudSkins; }
    std::optional<Date> lastFetchTime() const { return m_lastFetchTime; }

private:
    HttpAccess::Headers restHeaders() const;
    QCoro::Task<QList<CloudSkin>> fetchRows(QString pathAndQuery);

    QString m_supabaseURL;
    QString m_supabaseAnonKey;
    QString m_backendProblem;
    HttpAccess& m_http;
    Clock& m_clock;
    QString m_cacheRoot;
    QList<CloudSkin> m_cloudSkins;
    std::optional<Date> m_lastFetchTime;
};
