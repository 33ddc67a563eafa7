#pragma once

#include "Models/RawValue.h"

#include <array>

// What a daily challenge asks for: a kind and an integer target.
struct ChallengeRequirement {
    enum class Kind { keystrokes, clicks, combos };

    Kind kind = Kind::keystrokes;
    qint64 target = 0;

    friend bool operator==(const ChallengeRequirement&, const ChallengeRequirement&) = default;

    // Stored as {"<kind>": {"_0": target}}.
    void write(JsonWriter& json) const { writeSingleCase(json, kind, target); }
    static ChallengeRequirement fromJson(const QJsonValue& value, const QString& context = QStringLiteral("ChallengeRequirement"));
};

template<> struct RawValues<ChallengeRequirement::Kind> {
    static constexpr std::array names{"keystrokes", "clicks", "combos"};
    static constexpr const char* typeName = "ChallengeRequirement";
};
