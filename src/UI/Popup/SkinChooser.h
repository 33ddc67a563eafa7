#pragma once

#include "Models/Skin.h"

#include <QHash>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class CloudSkinService;
class NotificationCenter;
class Preferences;
class RewardManager;
class SkinManager;

// What the screens that pick a skin share: the skins a player may pick, the shipped ones first,
// with their idle frames (read once per list, not per redraw), the ownership and selection rules, the bonk tiers and the choosing
// itself. The lists are taken again on "SkinsDidChange"; cells change when the selection, the
// owned skins or the tiers do.
class SkinChooser : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // Whether tiers 1, 2 and 3 are unlocked.
    Q_PROPERTY(QVariantList unlockedTiers READ unlockedTiers NOTIFY cellsChanged)

public:
    static inline const QString selectedSkinKey = QStringLiteral("selectedSkin");

    struct Services {
        SkinManager& skins;
        CloudSkinService& cloud;
        RewardManager& rewards;
        Preferences& preferences;
        NotificationCenter& notifications;
    };

    QString selectedSkin() const;
    // A skin without frame addresses is the player's own; a cloud or remote skin must be owned.
    bool isSkinOwned(const Skin& skin) const;
    QVariantList unlockedTiers() const;
    // The skin's idle frame as read when the lists were last taken; a null image when it has none.
    Q_INVOKABLE QImage idleImage(const QString& id) const { return m_idleImages.value(id); }
    // Takes the manager's lists again (a screen appears, or they changed).
    Q_INVOKABLE void reloadSkins();

Q_SIGNALS:
    void cellsChanged();

protected:
    SkinChooser(Services services, QObject* parent);

    // One map per skin: id, name, displayName, tooltip, isOwned, isSelected, rarity ("" when
    // none), colour (a named colour for its gradient) and hasImage.
    QVariantList cellsOf(const QList<Skin>& skins) const;
    const Skin* find(const QString& id) const;
    // The custom skins that are the player's own (not those registered to draw other players).
    QList<Skin> offeredCustomSkins() const;
    // Stores the name as the chosen skin and announces it.
    void choose(const QString& name);
    virtual void updateCells() { Q_EMIT cellsChanged(); }

    Services m_services;
    QList<Skin> m_allSkins;

private:
    QHash<QString, QImage> m_idleImages;
    QStringList m_shownOwned;
    QList<qint64> m_shownTiers;
};
