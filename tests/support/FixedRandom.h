#pragma once

#include "Platform/Random.h"

#include <deque>

// Chance on a script: uniformDouble returns the given doubles in turn, bounded returns the
// given indexes (then 0), so a test chooses every roll and pick.
class FixedRandom : public Random {
public:
    std::deque<double> doubles;
    std::deque<quint64> indexes;

    quint64 next64() override { return 0; }
    double uniformDouble() override
    {
        const double value = doubles.empty() ? 0.0 : doubles.front();
        if (!doubles.empty())
            doubles.pop_front();
        return value;
    }
    quint64 bounded(quint64 bound) override
    {
        const quint64 value = indexes.empty() ? 0 : indexes.front();
        if (!indexes.empty())
            indexes.pop_front();
        return value % bound;
    }
};
