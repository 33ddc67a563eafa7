/*
 * Declares an achievement's requirement as a kind and a target count, compared member by member.
 * It also declares the RawValues table that names each kind.
 */
#pragma once

#include "Models/RawValue.h"

#include <array>

// What an achievement asks for: a kind and an integer target.
struct AchievementRequirement {
    enum class Kind { keystrokes, clicks, combos, itemsOwned, daysPlayed, treatBoxesOpened };

    Kind kind = Kind::keystrokes;
    qint64 target = 0;

    friend bool operator==(const AchievementRequirement&, const AchievementRequirement&) = default;

    // Stored as {"<kind>": {"_0": target}}.
    void write(JsonWriter& json) const { writeSingleCase(json, kind, target); }
    static AchievementRequirement fromJson(const QJsonValue& value, const QString& context = QStringLiteral("AchievementRequirement"));
};

// The names list the kinds in the enum's order.
template<> struct RawValues<AchievementRequirement::Kind> {
    static constexpr std::array names{"keystrokes", "clicks", "combos", "itemsOwned", "daysPlayed", "treatBoxesOpened"};
    static constexpr const char* typeName = "AchievementRequirement";
};
