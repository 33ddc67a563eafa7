/*
 * Applies a drawn box to the player's progress. A duplicate is credited its refund; a new skin is
 * owned first, then its download starts.
 */
#include "Rewards/LootBoxResultHandler.h"

#include "Character/CloudSkinService.h"
#include "Platform/Error.h"
#include "Platform/NotificationCenter.h"
#include "Rewards/RewardManager.h"

namespace {

// skin is a by-value parameter, so the coroutine keeps its own copy after the caller's result is
// gone.
QCoro::Task<void> downloadFrames(CloudSkinService& cloud, NotificationCenter& notifications, CloudSkin skin)
{
    try {
        co_await cloud.downloadAndCacheSkin(skin);
        notifications.post(QStringLiteral("SkinsDidChange"));
    } catch (const Error&) {
    }
}

}

namespace LootBoxResultHandler {

void handle(const LootBoxResult& result, RewardManager& rewards, CloudSkinService& cloud, NotificationCenter& notifications)
{
    if (result.isDuplicate) {
        rewards.addPoints(result.refundAmount);
        return;
    }
    rewards.addOwnedSkin(result.skin.id);
    // handle does not wait for this task.
    downloadFrames(cloud, notifications, result.skin);
}

}
