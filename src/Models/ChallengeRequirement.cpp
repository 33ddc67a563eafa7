/*
 * Decodes a requirement from its one-key form, e.g. {"clicks": {"_0": 50}} becomes clicks with
 * target 50.
 */
#include "Models/ChallengeRequirement.h"

ChallengeRequirement ChallengeRequirement::fromJson(const QJsonValue& value, const QString& context)
{
    const auto [kind, target] = decodeSingleCase<Kind>(value, context);
    return {kind, target};
}
