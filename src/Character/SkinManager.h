#pragma once

#include "Models/CloudSkin.h"
#include "Models/Skin.h"
#include "Platform/RecordStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>

class CloudSkinService;
class HttpAccess;
class NotificationCenter;

// The one owner of the skin lists: built in (from the install's data folder), custom (other
// players' skins, downloaded on demand) and cloud (the backend catalogue). Every change posts
// "SkinsDidChange". All work happens on the main thread, which is what keeps the lists consistent.
class SkinManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoadingCloudSkins READ isLoadingCloudSkins NOTIFY loadingChanged)

public:
    static inline const QString customSkinsKey = QStringLiteral("customSkinsV3");
    static inline const QString cloudSkinCatalogKey = QStringLiteral("cloudSkinCatalogV1");
    static inline const QString skinsDidChange = QStringLiteral("SkinsDidChange");

    // A built-in skin: its id, display name and placeholder colour. The product ships none.
    struct BuiltInSkinDefinition {
        const char* id;
        const char* displayName;
        const char* color;
    };
    static const QList<BuiltInSkinDefinition> builtInSkinDefinitions;

    // Loads the three lists from the resource folders, the store and the frame cache.
    SkinManager(Preferences& preferences, CloudSkinService& cloud, HttpAccess& http, NotificationCenter& notifications,
        QString customSkinsRoot, QStringList resourceFolders, QObject* parent = nullptr);

    // The skins installed with the application (Skins/<name> in the data folder: the cat), drawn
    // from their own frames and owned by every player.
    const QList<Skin>& shippedSkins() const { return m_shippedSkins; }
    const QList<Skin>& builtInSkins() const { return m_builtInSkins; }
    const QList<Skin>& customSkins() const { return m_customSkins; }
    const QList<Skin>& cloudSkins() const { return m_cloudSkins; }
    bool isLoadingCloudSkins() const { return m_isLoadingCloudSkins; }
    const std::optional<QString>& cloudSkinLoadError() const { return m_cloudSkinLoadError; }

    QCoro::Task<void> loadCloudSkins();
    QCoro::Task<std::optional<Skin>> getCloudSkin(QString id);
    QCoro::Task<void> ensureCloudSkinCached(QString id);
    // The chosen catalogue skin whose frames are not here (a box bought while the backend was
    // away): fetched again and again, after 1, 2, 5, 10, then every 30 s, until they are here
    // ("SkinsDidChange"), another skin is chosen, or the catalogue has no such skin.
    void fetchChosenSkin(const QString& name);
    void setRefetchDelays(QList<int> delaysMs) { m_refetchDelaysMs = std::move(delaysMs); }
    void registerCustomSkin(const QString& name, const QString& directoryPath, std::optional<SkinRemoteURLs> remoteURLs);
    // Downloads another player's skin into the custom skins folder, from the backend's storage or
    // public addresses only (PeerAddress). A name that is not a plain file name, a refused address
    // or an answer that is no frame is an error, and nothing is written. At most maxCustomSkins of
    // at most maxCustomSkinBytes in all are kept; the oldest go first.
    QCoro::Task<void> registerRemoteSkin(QString name, SkinRemoteURLs remoteURLs);
    static constexpr qsizetype maxCustomSkins = 50;
    static constexpr qint64 maxCustomSkinBytes = 32 * 1024 * 1024;
    static constexpr qint64 maxPeerFrameBytes = 1024 * 1024;
    // The skin of that name: shipped, built in, catalogue, then custom (a catalogue skin is always
    // the catalogue's, whatever other players call their art).
    std::optional<Skin> getSkin(const QString& name) const;
    // Whether the name is one of ours: shipped, built in, or in the catalogue.
    bool isOwnSkinName(const QString& name) const;

    QString getSkinsDirectory() const;
    // "space_cat_17" -> "Space Cat": underscores to spaces, the last word dropped, words capitalised.
    static QString displayNameFor(const QString& name);

Q_SIGNALS:
    void loadingChanged();

private:
    static QCoro::Task<void> refetch(QPointer<SkinManager> self, QString id, QString name);
    void loadBuiltInSkins();
    void loadShippedSkins();
    std::optional<QString> findBundledSkinPath(const QString& id) const;
    void loadCustomSkins();
    void saveCustomSkins();
    void loadCachedCloudSkins();
    std::optional<QString> cachedFolder(const QString& id) const;
    // Points the listed cloud skin of this id at its cache folder; true when that changed it.
    bool listCachedFolder(const QString& id);
    void setLoading(bool loading);
    void keepCustomSkinsWithinBounds();
    void postSkinsDidChange();

    RecordStore m_store;
    QList<int> m_refetchDelaysMs{1000, 2000, 5000, 10000, 30000};
    QSet<QString> m_refetching; // skin ids
    CloudSkinService& m_cloud;
    HttpAccess& m_http;
    NotificationCenter& m_notifications;
    QString m_customSkinsRoot;
    QStringList m_resourceFolders;

    QList<Skin> m_shippedSkins;
    QList<Skin> m_builtInSkins;
    QList<Skin> m_customSkins;
    QList<Skin> m_cloudSkins;
    QSet<QString> m_catalogueNames; // every catalogue row's name, cached frames or not
    bool m_isLoadingCloudSkins = false;
    std::optional<QString> m_cloudSkinLoadError;
};
