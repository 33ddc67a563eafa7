#pragma once

#include "Models/CloudSkin.h"

// The outcome of one loot box draw.
struct LootBoxResult {
    CloudSkin skin;
    bool isDuplicate = false;
    qint64 refundAmount = 0; // points given back for a duplicate; 0 otherwise
};
