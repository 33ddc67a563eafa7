#pragma once

#include "UI/LootBox/LootBoxOpening.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class RewardManager;

// Buying a loot box from a screen: the price is spent, then the opening screen is shown until it
// closes itself; what it draws is credited as every host does. A box closed without a draw, or
// still unopened when the application ends, is paid back, so neither costs a box.
class LootBoxPurchase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that sells boxes")
    Q_PROPERTY(bool isOpening READ isOpening NOTIFY changed)
    Q_PROPERTY(LootBoxOpening* lootBox READ lootBox NOTIFY changed)

public:
    LootBoxPurchase(LootBoxOpening::Services opening, RewardManager& rewards, QObject* parent = nullptr);
    ~LootBoxPurchase() override;

    bool isOpening() const { return m_lootBox != nullptr; }
    LootBoxOpening* lootBox() const { return m_lootBox; }

    // Spends the price and opens the box; does nothing when the player cannot afford it or a box
    // is already open.
    Q_INVOKABLE void buy();

Q_SIGNALS:
    void changed();

private:
    void dismissed();

    LootBoxOpening::Services m_opening;
    RewardManager& m_rewards;
    QPointer<LootBoxOpening> m_lootBox;
};
