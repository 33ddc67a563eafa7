/*
 * Names the five accessory slots and gives RawValues their text names in the enum's order, plus a
 * type name.
 */
#pragma once

#include "Models/RawValue.h"

#include <array>

enum class AccessorySlot { hat, glasses, collar, effect, companion };

template<> struct RawValues<AccessorySlot> {
    static constexpr std::array names{"hat", "glasses", "collar", "effect", "companion"};
    static constexpr const char* typeName = "AccessorySlot";
};
