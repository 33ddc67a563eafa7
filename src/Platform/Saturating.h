#pragma once

#include <QtGlobal>
#include <limits>

// Counters stop at the largest value instead of wrapping into negative numbers.
inline qint64 saturatingAdd(qint64 value, qint64 amount)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(value, amount, &sum))
        return sum;
    return amount > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}
