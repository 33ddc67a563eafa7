#pragma once

#include "Models/RawValue.h"

#include <array>

// The four frames of a skin, in the order of every presence check and download loop.
enum class SkinFrame { idle, tapLeft, tapRight, tapBoth };

template<> struct RawValues<SkinFrame> {
    static constexpr std::array names{"idle", "tapLeft", "tapRight", "tapBoth"};
    static constexpr const char* typeName = "SkinFrame";
};

// The frame's file name inside a skin directory.
inline QString frameFileName(SkinFrame frame)
{
    static constexpr std::array files{"idle.png", "tap_left.png", "tap_right.png", "tap_both.png"};
    return QLatin1String(files[size_t(frame)]);
}
