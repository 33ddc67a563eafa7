#pragma once

#include "Models/RawValue.h"

#include <array>

// Ordered by case position: common < uncommon < rare < legendary < mythic.
enum class ItemRarity { common, uncommon, rare, legendary, mythic };

template<> struct RawValues<ItemRarity> {
    static constexpr std::array names{"common", "uncommon", "rare", "legendary", "mythic"};
    static constexpr const char* typeName = "ItemRarity";
};
