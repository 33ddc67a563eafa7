#pragma once

#include "Platform/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <optional>

// Strict reading of one JSON object: every required member must be present with the right type,
// optional members may be absent or null. Failures throw DecodingError naming the member.
class JsonReader {
public:
    // The top-level value of a JSON text; throws DecodingError with the parser's message.
    static QJsonValue parse(const QByteArray& bytes);

    // Throws unless value is an object; context names it in error messages.
    explicit JsonReader(const QJsonValue& value, const QString& context = {});

    const QJsonObject& object() const { return m_object; }

    // The member's context text is only built for an error message.
    qint64 integer(const QString& key) const;
    double number(const QString& key) const;
    bool boolean(const QString& key) const;
    QString string(const QString& key) const;
    QJsonArray array(const QString& key) const;
    JsonReader nested(const QString& key) const { return JsonReader(required(key), where(key)); }

    Date date(const QString& key) const { return {number(key)}; }

    std::optional<double> optionalNumber(const QString& key) const;
    std::optional<Date> optionalDate(const QString& key) const;
    std::optional<QString> optionalString(const QString& key) const;

    // Each element of the array member key, read by read(value, context).
    template<typename T, typename Read> QList<T> list(const QString& key, Read read) const
    {
        const QJsonArray values = array(key);
        QList<T> result;
        result.reserve(values.size());
        for (qsizetype i = 0; i < values.size(); ++i)
            result.append(read(values.at(i), where(key) + QLatin1Char('[') + QString::number(i) + QLatin1Char(']')));
        return result;
    }

    static std::optional<qint64> toInteger(const QJsonValue& value);
    static qint64 asInteger(const QJsonValue& value, const QString& context);
    static double asNumber(const QJsonValue& value, const QString& context);
    static bool asBool(const QJsonValue& value, const QString& context);
    static QString asString(const QJsonValue& value, const QString& context);
    static QJsonArray asArray(const QJsonValue& value, const QString& context);

    [[noreturn]] static void fail(const QString& context, const QString& problem);

    // The member key, which must be present (it may be null).
    QJsonValue required(const QString& key) const;
    // The member key if present and not null.
    std::optional<QJsonValue> present(const QString& key) const;
    // The context naming member key in error messages.
    QString where(const QString& key) const;

private:
    QJsonObject m_object;
    QString m_context;
};
