/*
 * Lists the reward item categories; each case's raw value is the name at the same position below.
 */
#pragma once

#include "Models/RawValue.h"

#include <array>

enum class RewardCategory { skin, accessory, visualEffect, title, deskTheme };

template<> struct RawValues<RewardCategory> {
    static constexpr std::array names{"skin", "accessory", "visualEffect", "title", "deskTheme"};
    static constexpr const char* typeName = "RewardCategory";
};
