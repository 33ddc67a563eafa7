#pragma once

#include "Rewards/LootBoxResult.h"

#include <QColor>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class CloudSkinService;
class HttpAccess;
class LootBoxService;
class NotificationCenter;
class Preferences;
class TimerSource;

// The state and timeline of the loot box opening screen (LootBoxOpeningView.qml draws it): the box
// pulses until tapped, shakes, bursts and vanishes; the draw is made at 1.1 s and the skin springs
// into view on a card of its rarity. The values here are the animations' targets; the view owns
// only the curves. When the draw yields nothing the box comes back with a message and can be
// tapped again or closed, so a paid box is never lost to an unreachable catalogue.
class LootBoxOpening : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen's host")
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    Q_PROPERTY(bool isPresented READ isPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(double shakeOffset READ shakeOffset NOTIFY changed)
    Q_PROPERTY(double boxScale READ boxScale NOTIFY changed)
    Q_PROPERTY(double boxOpacity READ boxOpacity NOTIFY changed)
    Q_PROPERTY(bool showParticles READ showParticles NOTIFY changed)
    Q_PROPERTY(double revealScale READ revealScale NOTIFY changed)
    Q_PROPERTY(double revealOpacity READ revealOpacity NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    // Whether the screen may be closed now: a skin is shown, or a draw came back empty.
    Q_PROPERTY(bool canClose READ canClose NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(bool isDuplicate READ isDuplicate NOTIFY changed)
    Q_PROPERTY(qint64 refundAmount READ refundAmount NOTIFY changed)
    Q_PROPERTY(QString rarity READ rarity NOTIFY changed)
    Q_PROPERTY(QImage skinImage READ skinImage NOTIFY changed)
    Q_PROPERTY(bool hasSkinImage READ hasSkinImage NOTIFY changed)

public:
    enum class Phase { idle, shaking, opening, revealed };
    Q_ENUM(Phase)

    // How a rarity looks: its named colour, the card's gradient (from, to, and the end's opacity),
    // the label's symbol and text. An unknown rarity looks common.
    struct RarityStyle {
        QString colour;
        QString gradientFrom;
        QString gradientTo;
        double gradientToOpacity = 1.0;
        QString symbol;
        QString label;
    };
    static RarityStyle rarityStyle(const QString& rarity);
    Q_INVOKABLE static QString rarityColour(const QString& rarity) { return rarityStyle(rarity).colour; }
    Q_INVOKABLE static QVariantMap rarityLook(const QString& rarity);

    struct Services {
        LootBoxService& lootBoxes;
        CloudSkinService& cloud;
        HttpAccess& http;
        Preferences& preferences;
        NotificationCenter& notifications;
        TimerSource& timers;
    };

    // ownedSkinIds: the player's skins when the screen is made; onOpen gets the drawn result once.
    // The box shakes shakeAmplitude points each way (the onboarding's box shakes harder).
    LootBoxOpening(Services services, QStringList ownedSkinIds, std::function<void(const LootBoxResult&)> onOpen, QObject* parent = nullptr,
        double shakeAmplitude = 12);

    Phase phase() const { return m_phase; }
    bool isPresented() const { return m_isPresented; }
    double shakeOffset() const { return m_shakeOffset; }
    double boxScale() const { return m_boxScale; }
    double boxOpacity() const { return m_boxOpacity; }
    bool showParticles() const { return m_showParticles; }
    double revealScale() const { return m_revealScale; }
    double revealOpacity() const { return m_revealOpacity; }
    QString errorMessage() const { return m_errorMessage; }
    bool canClose() const;
    bool hasResult() const { return m_result.has_value(); }
    const std::optional<LootBoxResult>& result() const { return m_result; }
    QString displayName() const { return m_result ? m_result->skin.displayName : QString(); }
    bool isDuplicate() const { return m_result && m_result->isDuplicate; }
    qint64 refundAmount() const { return m_result ? m_result->refundAmount : 0; }
    QString rarity() const { return m_result ? m_result->skin.rarity : QString(); }
    QImage skinImage() const { return m_skinImage; }
    bool hasSkinImage() const { return !m_skinImage.isNull(); }

    // The box was tapped: starts the sequence, in phase idle only.
    Q_INVOKABLE void tapBox();
    // Stores the drawn skin's name as the chosen skin, announces it and closes.
    Q_INVOKABLE void equip();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void isPresentedChanged();

private:
    static QCoro::Task<void> draw(QPointer<LootBoxOpening> self);
    QCoro::Task<std::optional<QImage>> loadSkinImage(CloudSkin skin);
    void reveal(const LootBoxResult& result, const std::optional<QImage>& image);
    void comeBackEmpty(bool catalogueRead);
    void at(int ms, std::function<void()> step);

    Services m_services;
    double m_shakeAmplitude;
    QStringList m_ownedSkinIds;
    std::function<void(const LootBoxResult&)> m_onOpen;
    Phase m_phase = Phase::idle;
    bool m_isPresented = true;
    double m_shakeOffset = 0;
    double m_boxScale = 1.0;
    double m_boxOpacity = 1.0;
    bool m_showParticles = false;
    double m_revealScale = 0.5;
    double m_revealOpacity = 0;
    QString m_errorMessage;
    std::optional<LootBoxResult> m_result;
    QImage m_skinImage;
};
