#pragma once

#include "Rewards/LootBoxResult.h"

class CloudSkinService;
class NotificationCenter;
class RewardManager;

// What every host of the opening screen does with a drawn box: a duplicate's refund is credited;
// a new skin is owned at once (which may unlock achievements) and its frames are fetched, after
// which "SkinsDidChange" is posted. A failed download changes nothing more: the skin stays owned
// and is fetched again when chosen.
namespace LootBoxResultHandler {
void handle(const LootBoxResult& result, RewardManager& rewards, CloudSkinService& cloud, NotificationCenter& notifications);
}
