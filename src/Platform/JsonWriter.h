#pragma once

#include "Platform/Date.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string>

// Writes compact JSON (no white space) straight into bytes. Records are written on every key
// press, and building a QJsonObject tree for that costs several times more than the write itself.
class JsonWriter {
public:
    JsonWriter() { m_out.reserve(4096); }

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The member name of the next value, inside an object.
    JsonWriter& key(QLatin1StringView name);

    JsonWriter& value(qint64 number);
    JsonWriter& value(int number) { return value(qint64(number)); }
    JsonWriter& value(double number);
    JsonWriter& value(bool flag);
    JsonWriter& value(const QString& text);
    JsonWriter& value(QLatin1StringView text);
    JsonWriter& value(Date date) { return value(date.secondsSinceReference); }
    JsonWriter& null();
    // A value already written as JSON, copied as it is.
    JsonWriter& json(QByteArrayView written);

    // A member; the overloads for optional values leave the member out when there is none.
    template<typename T> JsonWriter& member(QLatin1StringView name, const T& v) { return key(name).value(v); }
    template<typename T> JsonWriter& member(QLatin1StringView name, const std::optional<T>& v) { return v ? key(name).value(*v) : *this; }

    QByteArray bytes() const { return QByteArray(m_out.data(), qsizetype(m_out.size())); }

private:
    void separate()
    {
        if (m_needsComma)
            m_out.push_back(',');
    }

    std::string m_out;
    bool m_needsComma = false;
};
