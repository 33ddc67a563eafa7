/*
 * Writes and reads the older points record as a flat JSON object; fromJson reads the same four
 * keys that write emits.
 */
#include "Models/PlayerWallet.h"

#include "Platform/JsonReader.h"

void PlayerWallet::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("pawPoints"), pawPoints)
        .member(QLatin1StringView("lifetimePawPoints"), lifetimePawPoints)
        .member(QLatin1StringView("loginStreak"), loginStreak)
        .member(QLatin1StringView("lastDailyClaimDate"), lastDailyClaimDate)
        .endObject();
}

PlayerWallet PlayerWallet::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    PlayerWallet wallet;
    wallet.pawPoints = json.integer(QStringLiteral("pawPoints"));
    wallet.lifetimePawPoints = json.integer(QStringLiteral("lifetimePawPoints"));
    wallet.loginStreak = json.integer(QStringLiteral("loginStreak"));
    // Optional, so a record without this member reads with lastDailyClaimDate empty.
    wallet.lastDailyClaimDate = json.optionalDate(QStringLiteral("lastDailyClaimDate"));
    return wallet;
}
