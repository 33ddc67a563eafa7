/*
 * Encodes a tap event for broadcast, and decodes a received payload without throwing.
 */
#include "Models/TapBroadcast.h"

QJsonObject TapBroadcast::toJson() const
{
    return {{QStringLiteral("playerId"), playerId}, {QStringLiteral("playerName"), playerName}, {QStringLiteral("skin"), skin},
        {QStringLiteral("event"), QString(rawValue(event))}};
}

std::optional<TapBroadcast> TapBroadcast::fromPayload(const QJsonObject& payload)
{
    const QJsonValue id = payload.value(QStringLiteral("playerId"));
    const QJsonValue name = payload.value(QStringLiteral("playerName"));
    const QJsonValue skin = payload.value(QStringLiteral("skin"));
    const QJsonValue eventText = payload.value(QStringLiteral("event"));
    // The event must be a string naming a WumpetsEvent case, e.g. "idle"; anything else gives no
    // event.
    const std::optional<WumpetsEvent> event = eventText.isString() ? fromRawValue<WumpetsEvent>(eventText.toString()) : std::nullopt;
    // A missing or non-string member rejects the whole payload with nullopt; extra members are
    // ignored.
    if (!id.isString() || !name.isString() || !skin.isString() || !event)
        return std::nullopt;
    return TapBroadcast{id.toString(), name.toString(), skin.toString(), *event};
}
