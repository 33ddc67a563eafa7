#include "Platform/JsonReader.h"

#include "Platform/DecodingError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace {

QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

[[noreturn]] void mismatch(const QString& context, const char* expected, const QJsonValue& found)
{
    JsonReader::fail(context, QStringLiteral("expected %1 but found %2 instead.").arg(QLatin1String(expected), typeName(found)));
}

}

QJsonValue JsonReader::parse(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(
            QStringLiteral("The given data was not valid JSON: %1 at offset %2.").arg(error.errorString()).arg(error.offset));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

JsonReader::JsonReader(const QJsonValue& value, const QString& context)
    : m_context(context)
{
    if (!value.isObject())
        mismatch(context, "an object", value);
    m_object = value.toObject();
}

std::optional<double> JsonReader::optionalNumber(const QString& key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    return asNumber(*value, where(key));
}

std::optional<Date> JsonReader::optionalDate(const QString& key) const
{
    const std::optional<double> seconds = optionalNumber(key);
    if (!seconds)
        return std::nullopt;
    return Date{*seconds};
}

std::optional<QString> JsonReader::optionalString(const QString& key) const
{
    const std::optional<QJsonValue> value = present(key);
    if (!value)
        return std::nullopt;
    return asString(*value, where(key));
}

std::optional<qint64> JsonReader::toInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // 2^63 is the first double past the range of a signed 64-bit integer.
    if (std::trunc(number) != number || number < -0x1p63 || number >= 0x1p63)
        return std::nullopt;
    return qint64(number);
}

qint64 JsonReader::asInteger(const QJsonValue& value, const QString& context)
{
    if (const std::optional<qint64> integer = toInteger(value))
        return *integer;
    if (!value.isDouble())
        mismatch(context, "an integer", value);
    fail(context, QStringLiteral("the number %1 does not fit in an integer.").arg(value.toDouble()));
}

qint64 JsonReader::integer(const QString& key) const
{
    const QJsonValue value = required(key);
    const std::optional<qint64> integer = toInteger(value);
    return integer ? *integer : asInteger(value, where(key));
}

double JsonReader::number(const QString& key) const
{
    const QJsonValue value = required(key);
    return value.isDouble() ? value.toDouble() : asNumber(value, where(key));
}

bool JsonReader::boolean(const QString& key) const
{
    const QJsonValue value = required(key);
    return value.isBool() ? value.toBool() : asBool(value, where(key));
}

QString JsonReader::string(const QString& key) const
{
    const QJsonValue value = required(key);
    return value.isString() ? value.toString() : asString(value, where(key));
}

QJsonArray JsonReader::array(const QString& key) const
{
    const QJsonValue value = required(key);
    return value.isArray() ? value.toArray() : asArray(value, where(key));
}

double JsonReader::asNumber(const QJsonValue& value, const QString& context)
{
    if (!value.isDouble())
        mismatch(context, "a number", value);
    return value.toDouble();
}

bool JsonReader::asBool(const QJsonValue& value, const QString& context)
{
    if (!value.isBool())
        mismatch(context, "a boolean", value);
    return value.toBool();
}

QString JsonReader::asString(const QJsonValue& value, const QString& context)
{
    if (!value.isString())
        mismatch(context, "a string", value);
    return value.toString();
}

QJsonArray JsonReader::asArray(const QJsonValue& value, const QString& context)
{
    if (!value.isArray())
        mismatch(context, "an array", value);
    return value.toArray();
}

void JsonReader::fail(const QString& context, const QString& problem)
{
    throw DecodingError(context.isEmpty() ? problem : context + QStringLiteral(": ") + problem);
}

QJsonValue JsonReader::required(const QString& key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined())
        fail(m_context, QStringLiteral("No value associated with key \"%1\".").arg(key));
    return value;
}

std::optional<QJsonValue> JsonReader::present(const QString& key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QString JsonReader::where(const QString& key) const
{
    return m_context.isEmpty() ? key : m_context + QLatin1Char('.') + key;
}
