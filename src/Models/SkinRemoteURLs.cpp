/*
 * Maps each skin frame to its download address, and stores the four addresses as a JSON object
 * keyed by the SkinFrame names.
 */
#include "Models/SkinRemoteURLs.h"

const QString& SkinRemoteURLs::url(SkinFrame frame) const
{
    switch (frame) {
    case SkinFrame::idle:
        return idle;
    case SkinFrame::tapLeft:
        return tapLeft;
    case SkinFrame::tapRight:
        return tapRight;
    case SkinFrame::tapBoth:
        return tapBoth;
    }
    // Reached only for a value outside the four cases, which then gets the idle address.
    return idle;
}

void SkinRemoteURLs::write(JsonWriter& json) const
{
    json.beginObject()
        .member(QLatin1StringView("idle"), idle)
        .member(QLatin1StringView("tapLeft"), tapLeft)
        .member(QLatin1StringView("tapRight"), tapRight)
        .member(QLatin1StringView("tapBoth"), tapBoth)
        .endObject();
}

SkinRemoteURLs SkinRemoteURLs::fromJson(const QJsonValue& value, const QString& context)
{
    const JsonReader json(value, context);
    // All four members are read with the string accessor, using the same keys that write emits.
    return {json.string(QStringLiteral("idle")), json.string(QStringLiteral("tapLeft")), json.string(QStringLiteral("tapRight")),
        json.string(QStringLiteral("tapBoth"))};
}
