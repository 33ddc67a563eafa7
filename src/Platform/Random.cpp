/*
 * Derives bounded integers, doubles and version-4 UUIDs from the 64-bit draws a subclass supplies.
 */
#include "Platform/Random.h"

#include <QUuid>

quint64 Random::bounded(quint64 bound)
{
    Q_ASSERT(bound > 0);
    // Reject the short tail of the 64-bit range so every result is equally likely.
    const quint64 limit = (~quint64(0)) - ((~quint64(0)) % bound + 1) % bound;
    quint64 value;
    do {
        value = next64();
    } while (value > limit);
    return value % bound;
}

double Random::uniformDouble()
{
    return double(next64() >> 11) * 0x1.0p-53;
}

QString Random::uuidString()
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (int i = 0; i < 16; i += 8) {
        const quint64 bits = next64();
        for (int j = 0; j < 8; ++j)
            bytes[i + j] = char(bits >> (8 * j));
    }
    bytes[6] = char((bytes[6] & 0x0F) | 0x40);
    bytes[8] = char((bytes[8] & 0x3F) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}
