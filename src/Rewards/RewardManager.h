#pragma once

#include "Models/Achievement.h"
#include "Models/DailyChallenge.h"
#include "Models/PlayerInventory.h"
#include "Models/PlayerState.h"
#include "Models/PlayerWallet.h"
#include "Platform/RecordStore.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>

class ActivityTracker;
class Clock;
class HttpAccess;
class Random;

// The single owner of the player's progress: points, owned skins, achievements and daily
// challenges. Every change is written to the preferences store at once.
class RewardManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(PlayerState playerState READ playerState NOTIFY playerStateChanged)
    Q_PROPERTY(PlayerWallet wallet READ wallet NOTIFY walletChanged)

public:
    static inline const QString playerStateKey = QStringLiteral("playerStateV2");
    static inline const QString achievementsKey = QStringLiteral("achievementsV1");
    static inline const QString dailyChallengesKey = QStringLiteral("dailyChallengesV1");
    static inline const QString legacyWalletKey = QStringLiteral("playerWalletV1");
    static inline const QString legacyInventoryKey = QStringLiteral("playerInventoryV1");

    // The skin each bonk tier unlocks.
    static const QMap<qint64, QString> bonkTierSkins;

    // Loads the stored progress (migrating the older records once) and renews the daily challenges.
    // Bonk codes are redeemed at backendURL with http.
    RewardManager(Preferences& preferences, Clock& clock, Random& random, HttpAccess& http, QString backendURL, QObject* parent = nullptr);

    const PlayerState& playerState() const { return m_playerState; }
    const PlayerWallet& wallet() const { return m_wallet; }
    const PlayerInventory& inventory() const { return m_inventory; }
    const QList<Achievement>& achievements() const { return m_achievements; }
    const QList<DailyChallenge>& dailyChallenges() const { return m_dailyChallenges; }
    // The key the player's unreadable progress was kept under when this launch started afresh.
    std::optional<QString> playerStateKeptAside() const { return m_store.keptAside(playerStateKey); }

    // Credits every point the tracker awards, as it awards it (once, however often asked).
    void earnFrom(const ActivityTracker& tracker);
    // Points: credited without a sign check; spent only when the player has enough.
    void addPoints(qint64 amount);
    bool spendPoints(qint64 amount);
    // Gives back points spent on something never had (a box left unopened): they were earned
    // once already, so the lifetime total stays as it is.
    void refundPoints(qint64 amount);

    // Adds a skin not yet owned, then runs the achievement check.
    void addOwnedSkin(const QString& skinId);
    void markFreeLootBoxClaimed();

    // Unlocks and pays every locked achievement whose requirement is met, in table order.
    void checkAchievements();
    // Keeps the current challenges while any is still current, else makes a new day's set.
    void refreshDailyChallenges();
    // Adds the amounts of one recorded event to the unfinished typing and click challenges.
    void updateChallengeProgress(qint64 keystrokes, qint64 clicks);

    // Sends the code (upper-cased, trimmed) to the backend's redeem-bonk-code function and
    // records the tier it unlocks. Fails with BonkCodeError, the transport's error or the
    // decoding error; a failure changes nothing.
    QCoro::Task<qint64> redeemBonkCode(QString code);

Q_SIGNALS:
    void playerStateChanged();
    void walletChanged();
    void achievementsChanged();
    void dailyChallengesChanged();

private:
    static QList<Achievement> defaultAchievements();
    PlayerState migrateFromV1();
    void unlockBonkTier(qint64 tier);
    qint64 achievementProgress(AchievementRequirement::Kind kind) const;
    void savePlayerState();
    void syncWalletPoints();

    RecordStore m_store;
    Clock& m_clock;
    Random& m_random;
    HttpAccess& m_http;
    QString m_backendURL;

    PlayerState m_playerState;
    PlayerWallet m_wallet;
    PlayerInventory m_inventory;
    QList<Achievement> m_achievements;
    QList<DailyChallenge> m_dailyChallenges;
};
