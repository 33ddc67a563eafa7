#pragma once

#include <QHash>
#include <QString>
#include <functional>

// Lines a peer can make us print many times a second (one set for every remote tap): the first of
// each kind in a second is printed, the others are counted, and the count goes with the next one
// printed. The log stays readable and bounded however fast the peer sends.
class RepeatedLines {
public:
    static constexpr qint64 windowMs = 1000;
    static constexpr qsizetype maxKinds = 512;

    // nowMs: a steady clock in milliseconds (the system's when none is given).
    explicit RepeatedLines(std::function<qint64()> nowMs = {});

    void line(const QString& text);

private:
    struct Seen {
        qint64 printedAt = 0;
        int leftOut = 0;
    };
    void forgetOld(qint64 now);

    std::function<qint64()> m_nowMs;
    QHash<QString, Seen> m_seen;
};
