#pragma once

#include <QString>

// Large figures in a few characters: 999, 12.3k, 1.5M. The popup writes thousands with a
// lower-case k, the tray's popover with a capital K.
namespace ShortNumber {
inline QString format(qint64 n, char thousands)
{
    if (n >= 1'000'000)
        return QString::asprintf("%.1fM", double(n) / 1'000'000);
    if (n >= 1'000)
        return QString::asprintf("%.1f%c", double(n) / 1'000, thousands);
    return QString::number(n);
}
}
