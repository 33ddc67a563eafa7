/*
 * Keeps the player's progress in memory and persists it through RecordStore: PlayerState under one
 * key, and achievements and daily challenges as lists under their own. Each PlayerState change
 * goes through savePlayerState, which writes the record and emits playerStateChanged. Point
 * changes are also mirrored into m_wallet by syncWalletPoints. The constructor loads or migrates
 * the state, then renews the challenges. Adding a skin runs checkAchievements, whose rewards pass
 * through addPoints. Bonk codes are redeemed over HTTP and recorded through unlockBonkTier.
 */
#include "Rewards/RewardManager.h"

#include "Models/ActivityTracker.h"
#include "Platform/Clock.h"
#include "Platform/HttpAccess.h"
#include "Platform/Random.h"
#include "Platform/Saturating.h"
#include "Rewards/BonkCodeError.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString cloudSkinPrefix = QStringLiteral("cloud_skin_");

QString withoutCloudPrefix(const QString& id)
{
    // Strips the prefix so migrated ids match the bare ids PlayerState holds: "cloud_skin_abc"
    // becomes "abc", and other ids pass through.
    return id.startsWith(cloudSkinPrefix) ? id.mid(cloudSkinPrefix.size()) : id;
}

Achievement lockedAchievement(
    const char* id, const char* title, const char* description, AchievementRequirement::Kind kind, qint64 target, qint64 reward)
{
    // The achievement starts locked, with no unlock date.
    return {QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(description), {kind, target}, reward, false, std::nullopt};
}

}

const QMap<qint64, QString> RewardManager::bonkTierSkins = {
    {1, QStringLiteral("Bonk_tier_1")},
    {2, QStringLiteral("Bonk_tier_2")},
    {3, QStringLiteral("Bonk_tier_3")},
};

RewardManager::RewardManager(Preferences& preferences, Clock& clock, Random& random, HttpAccess& http, QString backendURL, QObject* parent)
    : QObject(parent)
    , m_store(preferences)
    , m_clock(clock)
    , m_random(random)
    , m_http(http)
    , m_backendURL(std::move(backendURL))
{
    // When no PlayerState can be loaded, one is built from the legacy wallet and inventory records
    // instead.
    std::optional<PlayerState> state = m_store.load<PlayerState>(playerStateKey);
    const bool migrated = !state;
    if (migrated)
        state = migrateFromV1();

    // Safe to dereference, because migrateFromV1 always returns a state.
    m_playerState = *state;
    m_wallet = {m_playerState.pawPoints, m_playerState.lifetimePawPoints, m_playerState.currentStreak, m_playerState.lastActiveDate};
    // m_inventory is never filled from storage here.
    m_inventory = {};
    // A missing achievement list falls back to the locked defaults, which are first written on an
    // unlock. A missing challenge list starts empty and is filled by refreshDailyChallenges below.
    m_achievements = m_store.loadList<Achievement>(achievementsKey).value_or(defaultAchievements());
    m_dailyChallenges = m_store.loadList<DailyChallenge>(dailyChallengesKey).value_or(QList<DailyChallenge>{});

    // This writes the migrated state under the new key after the members are set. migrateFromV1
    // has already removed the legacy records.
    if (migrated)
        savePlayerState();
    refreshDailyChallenges();
}

QList<Achievement> RewardManager::defaultAchievements()
{
    using Kind = AchievementRequirement::Kind;
    return {
        lockedAchievement("first_steps", "First Steps", "Type 100 keystrokes", Kind::keystrokes, 100, 50),
        lockedAchievement("getting_started", "Getting Started", "Type 1,000 keystrokes", Kind::keystrokes, 1000, 100),
        lockedAchievement("dedicated_typer", "Dedicated Typer", "Type 10,000 keystrokes", Kind::keystrokes, 10000, 500),
        lockedAchievement("click_master", "Click Master", "Click 1,000 times", Kind::clicks, 1000, 200),
        lockedAchievement("combo_king", "Combo King", "Achieve 100 combos", Kind::combos, 100, 300),
        lockedAchievement("collector", "Collector", "Own 10 items", Kind::itemsOwned, 10, 2000),
    };
}

PlayerState RewardManager::migrateFromV1()
{
    const std::optional<PlayerWallet> wallet = m_store.load<PlayerWallet>(legacyWalletKey);
    const std::optional<PlayerInventory> inventory = m_store.load<PlayerInventory>(legacyInventoryKey);

    PlayerState state;
    if (inventory) {
        for (const RewardItem& item : inventory->ownedItems) {
            if (item.category == RewardCategory::skin)
                state.ownedSkinIds.append(withoutCloudPrefix(item.id));
        }
        // Only the equipped skin carries over; other equipped categories, like unskinned owned
        // items, are dropped.
        const auto equipped = inventory->equippedItems.constFind(RewardCategory::skin);
        if (equipped != inventory->equippedItems.constEnd())
            state.equippedSkinId = withoutCloudPrefix(equipped->id);
    }
    if (wallet) {
        state.pawPoints = wallet->pawPoints;
        state.lifetimePawPoints = wallet->lifetimePawPoints;
    }
    // A player who already owned any skin is treated as having used the free box.
    state.hasClaimedFreeLootBox = !state.ownedSkinIds.isEmpty();

    m_store.remove(legacyWalletKey);
    m_store.remove(legacyInventoryKey);
    return state;
}

void RewardManager::earnFrom(const ActivityTracker& tracker)
{
    // UniqueConnection makes repeated calls for the same tracker credit each award only once.
    connect(&tracker, &ActivityTracker::pointsAwarded, this, &RewardManager::addPoints, Qt::UniqueConnection);
}

void RewardManager::addPoints(qint64 amount)
{
    // Both totals saturate rather than wrap. amount is not sign-checked, so a negative one lowers
    // both.
    m_playerState.pawPoints = saturatingAdd(m_playerState.pawPoints, amount);
    m_playerState.lifetimePawPoints = saturatingAdd(m_playerState.lifetimePawPoints, amount);
    syncWalletPoints();
    savePlayerState();
}

void RewardManager::refundPoints(qint64 amount)
{
    // Only the spendable balance rises.
    m_playerState.pawPoints = saturatingAdd(m_playerState.pawPoints, amount);
    syncWalletPoints();
    savePlayerState();
}

bool RewardManager::spendPoints(qint64 amount)
{
    // A refused spend changes nothing and emits nothing.
    if (m_playerState.pawPoints < amount)
        return false;
    m_playerState.pawPoints -= amount;
    syncWalletPoints();
    savePlayerState();
    return true;
}

void RewardManager::addOwnedSkin(const QString& skinId)
{
    // An already owned skin is a no-op, so no achievement check runs.
    if (m_playerState.ownedSkinIds.contains(skinId))
        return;
    m_playerState.ownedSkinIds.append(skinId);
    savePlayerState();
    // The skin is saved before the check, whose rewards save the state again through addPoints.
    checkAchievements();
}

void RewardManager::markFreeLootBoxClaimed()
{
    m_playerState.hasClaimedFreeLootBox = true;
    savePlayerState();
}

qint64 RewardManager::achievementProgress(AchievementRequirement::Kind kind) const
{
    using Kind = AchievementRequirement::Kind;
    switch (kind) {
    case Kind::keystrokes:
    case Kind::clicks:
    case Kind::combos:
        // Every press earns one point, so lifetime points stand for the amount of activity.
        return m_playerState.lifetimePawPoints;
    case Kind::itemsOwned:
    case Kind::treatBoxesOpened:
        // Both kinds count owned skins.
        return m_playerState.ownedSkinIds.size();
    case Kind::daysPlayed:
        return m_playerState.currentStreak;
    }
    return 0;
}

void RewardManager::checkAchievements()
{
    if (m_achievements.isEmpty())
        return;
    bool unlockedAny = false;
    for (qsizetype i = 0; i < m_achievements.size(); ++i) {
        if (m_achievements[i].isUnlocked)
            continue;
        // Read progress afresh: an earlier reward in this pass may have raised it.
        const AchievementRequirement requirement = m_achievements[i].requirement;
        if (achievementProgress(requirement.kind) < requirement.target)
            continue;
        m_achievements[i].isUnlocked = true;
        m_achievements[i].unlockedDate = m_clock.now();
        // addPoints raises lifetime points, which later entries read. With lifetime 960 and both
        // keystroke achievements locked, First Steps pays 50 to reach 1010, and Getting Started
        // (1000) then unlocks in the same pass. Each reward saves the player state, and the list
        // is saved once at the end.
        addPoints(m_achievements[i].reward);
        unlockedAny = true;
    }
    if (unlockedAny) {
        m_store.saveList(achievementsKey, m_achievements);
        Q_EMIT achievementsChanged();
    }
}

void RewardManager::refreshDailyChallenges()
{
    const Date now = m_clock.now();
    for (const DailyChallenge& challenge : std::as_const(m_dailyChallenges)) {
        // A challenge is current if it expires today or later, and one current challenge keeps the
        // whole set.
        if (m_clock.isSameDay(challenge.expiresAt, now) || challenge.expiresAt >= now)
            return;
    }

    using Kind = ChallengeRequirement::Kind;
    // The new set expires 86400 seconds after the start of today.
    const Date expiresAt = m_clock.startOfDay(now).addingSeconds(86400);
    const auto make = [&](const char* title, const char* description, Kind kind, qint64 target, qint64 reward) {
        return DailyChallenge{
            m_random.uuidString(), QString::fromUtf8(title), QString::fromUtf8(description), {kind, target}, 0, reward, expiresAt, false};
    };
    m_dailyChallenges = {
        make("Daily Typer", "Type 500 keystrokes today", Kind::keystrokes, 500, 25),
        make("Click Challenge", "Click 100 times today", Kind::clicks, 100, 15),
        make("Combo Streak", "Get 10 combos today", Kind::combos, 10, 50),
    };
    m_store.saveList(dailyChallengesKey, m_dailyChallenges);
    Q_EMIT dailyChallengesChanged();
}

void RewardManager::updateChallengeProgress(qint64 keystrokes, qint64 clicks)
{
    if (m_dailyChallenges.isEmpty())
        return;
    bool changed = false;
    for (DailyChallenge& challenge : m_dailyChallenges) {
        // Finished challenges are skipped, though the last event may overshoot: 490 + 20 gives 510
        // against a 500 target.
        if (challenge.currentProgress >= challenge.requirement.target)
            continue;
        switch (challenge.requirement.kind) {
        case ChallengeRequirement::Kind::keystrokes:
            challenge.currentProgress = saturatingAdd(challenge.currentProgress, keystrokes);
            changed = true;
            break;
        case ChallengeRequirement::Kind::clicks:
            challenge.currentProgress = saturatingAdd(challenge.currentProgress, clicks);
            changed = true;
            break;
        // Combo challenges are never advanced here.
        case ChallengeRequirement::Kind::combos:
            break;
        }
    }
    if (changed) {
        m_store.saveList(dailyChallengesKey, m_dailyChallenges);
        Q_EMIT dailyChallengesChanged();
    }
}

void RewardManager::savePlayerState()
{
    m_store.save(playerStateKey, m_playerState);
    Q_EMIT playerStateChanged();
}

void RewardManager::syncWalletPoints()
{
    m_wallet.pawPoints = m_playerState.pawPoints;
    m_wallet.lifetimePawPoints = m_playerState.lifetimePawPoints;
    Q_EMIT walletChanged();
}

QCoro::Task<qint64> RewardManager::redeemBonkCode(QString code)
{
    // Trimmed and upper-cased, so " abc1 " is sent as "ABC1".
    const QString normalised = code.toUpper().trimmed();
    const QUrl url(m_backendURL + QStringLiteral("/functions/v1/redeem-bonk-code"), QUrl::StrictMode);
    // A malformed backend URL is reported as a network error before any request is sent.
    if (!HttpAccess::isHttpUrl(url))
        throw BonkCodeError(BonkCodeError::Case::networkError);
    JsonWriter body;
    body.beginObject().member(QLatin1StringView("code"), normalised).endObject();
    // The function takes no key: the code itself is the credential.
    const HttpAccess::Headers headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    HttpAccess::Response response = co_await m_http.post(url, body.bytes(), headers);
    // A status of 0 is taken to mean no answer came back.
    if (response.status == 0)
        throw BonkCodeError(BonkCodeError::Case::networkError);
    // Refused for too many failed attempts: no code is judged, so say so in the server's words
    // rather than blame the network (a valid code would read as a network error for minutes).
    if (response.status == 429)
        throw BonkCodeError(BonkCodeError::Case::tooManyAttempts,
            QJsonDocument::fromJson(response.body).object().value(QStringLiteral("error")).toString());

    // The status is not judged: the body says what happened.
    const JsonReader answer(JsonReader::parse(response.body), QStringLiteral("RedeemResponse"));
    // A redemption needs success true and a tier. The tier is read as an integer only when
    // present.
    const bool success = answer.boolean(QStringLiteral("success"));
    const std::optional<QJsonValue> tier = answer.present(QStringLiteral("tier"));
    const std::optional<qint64> tierNumber
        = tier ? std::optional<qint64>(JsonReader::asInteger(*tier, answer.where(QStringLiteral("tier")))) : std::nullopt;
    const std::optional<QString> error = answer.optionalString(QStringLiteral("error"));
    if (success && tierNumber) {
        unlockBonkTier(*tierNumber);
        co_return *tierNumber;
    }
    // The error text is matched by substring. Anything else, including success without a tier, is
    // reported as a network error.
    if (error && error->contains(QLatin1String("not found")))
        throw BonkCodeError(BonkCodeError::Case::invalidCode);
    if (error && error->contains(QLatin1String("already redeemed")))
        throw BonkCodeError(BonkCodeError::Case::alreadyRedeemed);
    throw BonkCodeError(BonkCodeError::Case::networkError);
}

void RewardManager::unlockBonkTier(qint64 tier)
{
    // A repeated tier changes nothing. A tier absent from bonkTierSkins is recorded but grants no
    // skin.
    if (m_playerState.unlockedBonkTiers.contains(tier))
        return;
    m_playerState.unlockedBonkTiers.append(tier);
    const QString skin = bonkTierSkins.value(tier);
    if (!skin.isEmpty() && !m_playerState.ownedSkinIds.contains(skin))
        m_playerState.ownedSkinIds.append(skin);
    // Unlike addOwnedSkin, this does not run checkAchievements.
    savePlayerState();
}
