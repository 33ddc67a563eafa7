#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class RewardManager;

// The popup's rewards tab (RewardsTabContent.qml draws it): whether a loot box is affordable, the
// skins owned, and the bonk code entry with its outcome. The settings window's pages use the same
// object for their loot box card and their bonk-code section. Buying a box is the host's.
class RewardsTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popup")
    Q_PROPERTY(bool isAffordable READ isAffordable NOTIFY standingChanged)
    Q_PROPERTY(int ownedCount READ ownedCount NOTIFY standingChanged)
    Q_PROPERTY(QString bonkCode READ bonkCode WRITE setBonkCode NOTIFY redemptionChanged)
    Q_PROPERTY(bool isRedeemingCode READ isRedeemingCode NOTIFY redemptionChanged)
    Q_PROPERTY(QString redemptionMessage READ redemptionMessage NOTIFY redemptionChanged)
    Q_PROPERTY(bool redemptionSuccess READ redemptionSuccess NOTIFY redemptionChanged)
    Q_PROPERTY(QString webSiteLine READ webSiteLine CONSTANT)
    Q_PROPERTY(QString webSiteDomain READ webSiteDomain CONSTANT)

public:
    RewardsTab(RewardManager& rewards, QString webSiteDomain, QObject* parent = nullptr);

    bool isAffordable() const;
    int ownedCount() const;
    QString bonkCode() const { return m_bonkCode; }
    void setBonkCode(const QString& code);
    bool isRedeemingCode() const { return m_isRedeemingCode; }
    QString redemptionMessage() const { return m_redemptionMessage; }
    bool redemptionSuccess() const { return m_redemptionSuccess; }
    QString webSiteLine() const { return QStringLiteral("Earn codes at ") + m_webSiteDomain; }
    QString webSiteDomain() const { return m_webSiteDomain; }

    // Sends the typed code; a no-op while one is on its way or when the field is empty.
    Q_INVOKABLE void redeem();

Q_SIGNALS:
    void standingChanged();
    void redemptionChanged();

private:
    static QCoro::Task<void> redeemCode(QPointer<RewardsTab> self, QString code);

    RewardManager& m_rewards;
    QString m_webSiteDomain;
    QString m_bonkCode;
    bool m_isRedeemingCode = false;
    QString m_redemptionMessage;
    bool m_redemptionSuccess = false;
};
