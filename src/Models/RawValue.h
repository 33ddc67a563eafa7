/*
 * Maps enumeration cases to text names and back through the RawValues table that each enumeration
 * specialises. On top of that it builds JSON decoding: plain raw values as strings, optional ones
 * by presence, and single-case values as one-key objects holding an "_0" integer. Every helper
 * relies on case i having the underlying value i, matching names[i].
 */
#pragma once

#include "Platform/JsonReader.h"
#include "Platform/JsonWriter.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Enumerations with text raw values. Each enumeration specialises RawValues with its case names
// in case order and its type name:
//   template <> struct RawValues<E> { static constexpr std::array names{...}; static constexpr const char* typeName = "E"; };
template<typename E> struct RawValues;

// Indexes names by the case's value, e.g. ItemRarity::rare is 2 and gives "rare".
template<typename E> QLatin1StringView rawValue(E value)
{
    return QLatin1StringView(RawValues<E>::names[size_t(value)]);
}

template<typename E> std::optional<E> fromRawValue(const QString& text)
{
    const auto& names = RawValues<E>::names;
    for (size_t i = 0; i < names.size(); ++i) {
        // The comparison is exact and case-sensitive, so "Rare" matches no ItemRarity name and
        // yields nullopt.
        if (text == QLatin1String(names[i]))
            return E(i);
    }
    return std::nullopt;
}

template<typename E> QList<E> allCases()
{
    QList<E> cases;
    // Cases come in names order, e.g. common through mythic for ItemRarity.
    for (size_t i = 0; i < RawValues<E>::names.size(); ++i)
        cases.append(E(i));
    return cases;
}

template<typename E> E decodeRawValue(const QJsonValue& value, const QString& context)
{
    const QString text = JsonReader::asString(value, context);
    const std::optional<E> parsed = fromRawValue<E>(text);
    // The error message names the type and the rejected text, e.g. ItemRarity and "gold".
    if (!parsed)
        JsonReader::fail(
            context, QStringLiteral("Cannot initialize %1 from invalid String value %2").arg(QLatin1String(RawValues<E>::typeName), text));
    return *parsed;
}

template<typename E> E readRawValue(const JsonReader& json, const QString& key)
{
    return decodeRawValue<E>(json.required(key), json.where(key));
}

template<typename E> std::optional<E> readOptionalRawValue(const JsonReader& json, const QString& key)
{
    const std::optional<QJsonValue> value = json.present(key);
    if (!value)
        return std::nullopt;
    return decodeRawValue<E>(*value, json.where(key));
}

// An enumeration case with one integer value, stored as {"<case>": {"_0": <value>}}.
template<typename Kind> void writeSingleCase(JsonWriter& json, Kind kind, qint64 value)
{
    json.beginObject().key(QLatin1StringView(RawValues<Kind>::names[size_t(kind)]));
    json.beginObject().member(QLatin1StringView("_0"), value).endObject();
    json.endObject();
}

template<typename Kind> std::pair<Kind, qint64> decodeSingleCase(const QJsonValue& value, const QString& context)
{
    const JsonReader reader(value, context);
    // An empty object, or one with two keys, fails, because a single-case value holds exactly one
    // key.
    if (reader.object().size() != 1)
        JsonReader::fail(context, QStringLiteral("Invalid number of keys found, expected one."));
    const QString name = reader.object().begin().key();
    const std::optional<Kind> kind = fromRawValue<Kind>(name);
    if (!kind)
        JsonReader::fail(context, QStringLiteral("\"%1\" is not a case of %2.").arg(name, QLatin1String(RawValues<Kind>::typeName)));
    // For example, {"clicks": {"_0": 50}} gives (clicks, 50) for ChallengeRequirement::Kind.
    return {*kind, reader.nested(name).integer(QStringLiteral("_0"))};
}
