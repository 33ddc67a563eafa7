#pragma once

#include "Platform/Random.h"

// Random bits from the operating system's secure generator.
class SecureRandom : public Random {
public:
    static SecureRandom& shared();

    quint64 next64() override;
};
