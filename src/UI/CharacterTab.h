#pragma once

#include "Models/Skin.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QCoroTask>
#include <QtQml/qqmlregistration.h>

class CloudSkinService;
class NotificationCenter;
class Preferences;
class RewardManager;
class SkinManager;

// The popup's character tab (CharacterTabContent.qml draws it): every known skin as a cell, the
// owned ones pickable, a cloud skin's frames fetched on demand, the catalogue refreshed on request,
// and the three bonk tiers.
class CharacterTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popup")
    // One map per skin: id, name, tooltip, isOwned, isSelected, rarity ("" when none), colour (a
    // named colour for the gradient) and hasImage (whether idleImage has a picture for it).
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(bool isRefreshingCloudSkins READ isRefreshingCloudSkins NOTIFY busyChanged)
    Q_PROPERTY(bool isDownloadingSkin READ isDownloadingSkin NOTIFY busyChanged)
    // Whether tiers 1, 2 and 3 are unlocked.
    Q_PROPERTY(QVariantList unlockedTiers READ unlockedTiers NOTIFY cellsChanged)

public:
    static inline const QString selectedSkinKey = QStringLiteral("selectedSkin");

    CharacterTab(SkinManager& skins, CloudSkinService& cloud, RewardManager& rewards, Preferences& preferences,
        NotificationCenter& notifications, QObject* parent = nullptr);

    QVariantList cells() const { return m_cells; }
    bool isRefreshingCloudSkins() const { return m_isRefreshingCloudSkins; }
    bool isDownloadingSkin() const { return m_isDownloadingSkin; }
    QVariantList unlockedTiers() const;
    QString selectedSkin() const;
    bool isSkinOwned(const Skin& skin) const;
    // The skin's idle frame as read when the lists were last taken; a null image when it has none.
    Q_INVOKABLE QImage idleImage(const QString& id) const { return m_idleImages.value(id); }

    // A click on a cell: picks an owned skin, fetching a cloud skin's frames first.
    Q_INVOKABLE void selectSkin(const QString& id);
    Q_INVOKABLE void refreshCloudSkins();
    // Takes the manager's lists again (the grid appears, or they changed).
    Q_INVOKABLE void reloadSkins();

Q_SIGNALS:
    void cellsChanged();
    void busyChanged();

private:
    static QCoro::Task<void> download(QPointer<CharacterTab> self, QString id);
    static QCoro::Task<void> refresh(QPointer<CharacterTab> self);
    void choose(const QString& name);
    void updateCells();
    QVariantMap cell(const Skin& skin) const;

    SkinManager& m_skins;
    CloudSkinService& m_cloud;
    RewardManager& m_rewards;
    Preferences& m_preferences;
    NotificationCenter& m_notifications;
    QList<Skin> m_allSkins;
    QHash<QString, QImage> m_idleImages; // read once per list, not per redraw
    QStringList m_shownOwned;
    QList<qint64> m_shownTiers;
    QVariantList m_cells;
    bool m_isRefreshingCloudSkins = false;
    bool m_isDownloadingSkin = false;
};
