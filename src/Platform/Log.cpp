#include "Platform/Log.h"

#include <algorithm>
#include <cstdio>

namespace Log {

namespace {

    bool needsEscape(char16_t u)
    {
        // C0 and C1 controls and DEL, the Unicode line and paragraph separators, the marks and
        // overrides that reorder what a terminal shows (U+202E turns "gnp.exe" into "exe.png"), and
        // the invisible ones that hide text inside a name.
        return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 // line breaks
            || u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) // direction
            || (u >= 0x200b && u <= 0x200d) || u == 0x2060 || u == 0xfeff; // zero width
    }

}

QString escaped(const QString& text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return needsEscape(c.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (needsEscape(u))
            out += u == '\n' ? QStringLiteral("\\n")
                : u == '\r'  ? QStringLiteral("\\r")
                : u == '\t'  ? QStringLiteral("\\t")
                             : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void line(const QString& text)
{
    const QByteArray bytes = escaped(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString quotedList(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items)
        quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

}
