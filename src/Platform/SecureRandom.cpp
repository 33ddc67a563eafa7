/*
 * One shared generator; each 64-bit value comes from Qt's system generator.
 */
#include "Platform/SecureRandom.h"

#include <QRandomGenerator>

SecureRandom& SecureRandom::shared()
{
    static SecureRandom random;
    return random;
}

quint64 SecureRandom::next64()
{
    return QRandomGenerator::system()->generate64();
}
