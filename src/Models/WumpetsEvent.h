#pragma once

#include "Models/RawValue.h"

#include <array>

// The kind of a tap that travels to the room.
enum class WumpetsEvent { tapLeft, tapRight, tapBoth, idle };

template<> struct RawValues<WumpetsEvent> {
    static constexpr std::array names{"tap_left", "tap_right", "tap_both", "idle"};
    static constexpr const char* typeName = "WumpetsEvent";
};
