#include "Platform/JsonWriter.h"

#include <QLocale>
#include <charconv>
#include <cmath>

JsonWriter& JsonWriter::beginObject()
{
    separate();
    m_out.push_back('{');
    m_needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    m_out.push_back('}');
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    separate();
    m_out.push_back('[');
    m_needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    m_out.push_back(']');
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::key(QLatin1StringView name)
{
    separate();
    m_out.push_back('"');
    m_out.append(name.data(), size_t(name.size()));
    m_out.append("\":", 2);
    m_needsComma = false;
    return *this;
}

JsonWriter& JsonWriter::value(qint64 number)
{
    separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    m_out.append(digits, size_t(end - digits));
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::value(double number)
{
    if (!std::isfinite(number))
        return null();
    // Whole numbers are written without a fraction, as JSON writers usually do.
    if (std::trunc(number) == number && std::fabs(number) < 0x1p53)
        return value(qint64(number));
    separate();
    const QByteArray shortest = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    m_out.append(shortest.constData(), size_t(shortest.size()));
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    separate();
    m_out.append(flag ? "true" : "false");
    m_needsComma = true;
    return *this;
}

JsonWriter& JsonWriter::null()
{
    return json("null");
}

JsonWriter& JsonWriter::json(QByteArrayView written)
{
    separate();
    m_out.append(written.data(), size_t(written.size()));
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
    m_out.push_back('"');
    const qsizetype size = text.size();
    // Half of a surrogate pair has no UTF-8 form; escaped, it reads back as it was.
    const auto loneSurrogateAt = [&](qsizetype at) {
        const char16_t unit = text.at(at).unicode();
        if (QChar::isHighSurrogate(unit))
            return at + 1 >= size || !QChar::isLowSurrogate(text.at(at + 1).unicode());
        return QChar::isLowSurrogate(unit) && (at == 0 || !QChar::isHighSurrogate(text.at(at - 1).unicode()));
    };
    for (qsizetype i = 0; i < size;) {
        const char16_t unit = text.at(i).unicode();
        if (unit >= 0x80 && loneSurrogateAt(i)) {
            const char escape[] = {'\\', 'u', hex[unit >> 12], hex[(unit >> 8) & 0xF], hex[(unit >> 4) & 0xF], hex[unit & 0xF]};
            m_out.append(escape, sizeof escape);
            ++i;
            continue;
        }
        if (unit >= 0x80) {
            // A run of non-ASCII text is copied as UTF-8; it needs no escaping.
            qsizetype end = i + 1;
            while (end < size && text.at(end).unicode() >= 0x80 && !loneSurrogateAt(end))
                ++end;
            const QByteArray utf8 = QStringView(text).sliced(i, end - i).toUtf8();
            m_out.append(utf8.constData(), size_t(utf8.size()));
            i = end;
            continue;
        }
        switch (unit) {
        case u'"':
            m_out.append("\\\"");
            break;
        case u'\\':
            m_out.append("\\\\");
            break;
        case u'\n':
            m_out.append("\\n");
            break;
        case u'\r':
            m_out.append("\\r");
            break;
        case u'\t':
            m_out.append("\\t");
            break;
        case u'\b':
            m_out.append("\\b");
            break;
        case u'\f':
            m_out.append("\\f");
            break;
        default:
            if (unit < 0x20) {
                const char escape[] = {'\\', 'u', '0', '0', hex[unit >> 4], hex[unit & 0xF]};
                m_out.append(escape, sizeof escape);
            } else {
                m_out.push_back(char(unit));
            }
        }
        ++i;
    }
    m_out.push_back('"');
    m_needsComma = true;
    return *this;
}
