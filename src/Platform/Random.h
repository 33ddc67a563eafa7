#pragma once

#include <QString>
#include <QtGlobal>

// The source of chance. Draws are unbiased; tests substitute a source that returns fixed values.
class Random {
public:
    virtual ~Random() = default;

    // 64 uniformly random bits.
    virtual quint64 next64() = 0;

    // A uniform integer in [0, bound); bound must be positive.
    virtual quint64 bounded(quint64 bound);
    // A uniform double in [0, 1).
    virtual double uniformDouble();
    // A random (version 4) UUID in its upper-case text form.
    QString uuidString();
};
