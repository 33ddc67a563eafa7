#pragma once

#include "UI/LootBox/LootBoxOpening.h"
#include "UI/Onboarding/SkinGridBackground.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class RewardManager;
class SkinManager;

// The state of the first-run screens (OnboardingView.qml draws them): the welcome, then the free
// box (a LootBoxOpening with no skin owned, shaking harder), then "EQUIP & START", which records
// the win, fetches the skin, equips it and hands back to the application. The free box counts as
// claimed only then, so quitting before sees the welcome again at the next start.
class Onboarding : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application at the first start")
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(LootBoxOpening* lootBox READ lootBox CONSTANT)
    Q_PROPERTY(bool isEquipping READ isEquipping NOTIFY phaseChanged)

public:
    enum class Phase { welcome, openingBox, skinRevealed, complete };
    Q_ENUM(Phase)

    struct Services {
        LootBoxOpening::Services opening;
        RewardManager& rewards;
        SkinManager& skins;
        QString logPath; // the onboarding log (OnboardingLog::defaultPath in the application)
    };

    Onboarding(Services services, std::function<void()> onComplete, QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    LootBoxOpening* lootBox() const { return m_lootBox; }
    bool isEquipping() const { return m_equipping; }

    // The colour of a rarity on these screens; an unknown rarity is common (gray).
    Q_INVOKABLE static QColor rarityColour(const QString& rarity);
    // Fills the backdrop's grid with the catalogue's idle frames, loading them the first time.
    Q_INVOKABLE void showSkinsIn(SkinGridBackground* grid);

    // The gift button: on to the free box.
    Q_INVOKABLE void openGift();
    // "EQUIP & START", once the box is revealed.
    Q_INVOKABLE void equipAndComplete();

Q_SIGNALS:
    void phaseChanged();

private:
    static QCoro::Task<void> fetchAndEquip(QPointer<Onboarding> self, CloudSkin skin, QString logPath);
    static QCoro::Task<void> loadGrid(QPointer<Onboarding> self);
    void complete();

    Services m_services;
    std::function<void()> m_onComplete;
    LootBoxOpening* m_lootBox;
    Phase m_phase = Phase::welcome;
    bool m_equipping = false;
    bool m_gridLoading = false;
    QList<QImage> m_gridImages;
    QList<QPointer<SkinGridBackground>> m_grids;
};
