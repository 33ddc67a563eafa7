#pragma once

// The records of the progression game.
#include "Models/AccessorySlot.h"
#include "Models/Achievement.h"
#include "Models/AchievementRequirement.h"
#include "Models/ChallengeRequirement.h"
#include "Models/DailyChallenge.h"
#include "Models/ItemRarity.h"
#include "Models/PlayerInventory.h"
#include "Models/PlayerState.h"
#include "Models/PlayerWallet.h"
#include "Models/RewardCategory.h"
#include "Models/RewardItem.h"
