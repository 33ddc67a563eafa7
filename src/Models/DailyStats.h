/*
 * Declares one day's activity record and exposes its fields to Qt's meta-object system.
 */
#pragma once

#include "Platform/JsonWriter.h"

#include <QJsonValue>
#include <QObject>
#include <QString>

// One calendar day of activity; date is its day key ("yyyy-MM-dd").
struct DailyStats {
    // Q_GADGET lets the properties be read by name without a QObject. date is declared CONSTANT,
    // while the four counters stay writable through MEMBER.
    Q_GADGET
    Q_PROPERTY(QString date MEMBER date CONSTANT)
    Q_PROPERTY(qint64 keystrokes MEMBER keystrokes)
    Q_PROPERTY(qint64 clicks MEMBER clicks)
    Q_PROPERTY(qint64 combos MEMBER combos)
    Q_PROPERTY(qint64 pointsEarned MEMBER pointsEarned)

public:
    QString date;
    qint64 keystrokes = 0;
    qint64 clicks = 0;
    qint64 combos = 0;
    qint64 pointsEarned = 0;

    friend bool operator==(const DailyStats&, const DailyStats&) = default;

    void write(JsonWriter& json) const;
    static DailyStats fromJson(const QJsonValue& value, const QString& context = QStringLiteral("DailyStats"));
};
