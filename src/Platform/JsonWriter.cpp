#include "Platform/JsonWriter.h"

#include <QLocale>
#include <cmath>

JsonWriter& JsonWriter::beginObject()
{
    separate();
    m_bytes.append('{');
    m_needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    m_bytes.append('}');
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    separate();
    m_bytes.append('[');
    m_needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    m_bytes.append(']');
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::key(QLatin1StringView name)
{
    separate();
    m_bytes.append('"').append(name.data(), name.size()).append("\":");
    m_needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::value(qint64 number)
{
    separate();
    m_bytes.append(QByteArray::number(number));
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::value(double number)
{
    separate();
    if (!std::isfinite(number))
        m_bytes.append("null");
    else if (std::trunc(number) == number && std::fabs(number) < 0x1p53)
        m_bytes.append(QByteArray::number(qint64(number)));
    else
        m_bytes.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    separate();
    m_bytes.append(flag ? "true" : "false");
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::value(QLatin1StringView text)
{
    return value(QString(text));
}

JsonWriter& JsonWriter::value(const QString& text)
{
    separate();
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    m_bytes.append('"');
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': m_bytes.append("\\\""); break;
        case '\\': m_bytes.append("\\\\"); break;
        case '\n': m_bytes.append("\\n"); break;
        case '\r': m_bytes.append("\\r"); break;
        case '\t': m_bytes.append("\\t"); break;
        case '\b': m_bytes.append("\\b"); break;
        case '\f': m_bytes.append("\\f"); break;
        default:
            if (byte < 0x20)
                m_bytes.append("\\u00").append(hex[byte >> 4]).append(hex[byte & 0xF]);
            else
                m_bytes.append(c);
        }
    }
    m_bytes.append('"');
    m_needsComma = true;
    return *this;
}

void JsonWriter::separate()
{
    if (m_needsComma)
        m_bytes.append(',');
}
