#pragma once

#include "ManualClock.h"
#include "Models/ActivityTracker.h"
#include "Platform/HttpAccess.h"
#include "Platform/SecureRandom.h"
#include "Rewards/RewardManager.h"
#include "TempStore.h"

#include <gtest/gtest.h>
#include <memory>

// A real store, a manual clock (UTC+10 by default, so that local days differ from UTC days)
// and the managers built on them as a launch would build them.
class GameFixture : public testing::Test {
protected:
    static QTimeZone plusTen() { return QTimeZone(10 * 3600); }
    static QDateTime localTime(QDate day, QTime time = QTime(12, 0)) { return QDateTime(day, time, plusTen()); }

    ManualClock clock{localTime(QDate(2026, 12, 13))};
    TempStore store;
    HttpAccess http;
    std::unique_ptr<RewardManager> rewards;
    std::unique_ptr<ActivityTracker> tracker;
    QString backendURL; // where bonk codes are redeemed; set before launch()

    // Builds the managers anew on the same store: what the next launch sees.
    void launch()
    {
        tracker.reset();
        rewards.reset();
        rewards = std::make_unique<RewardManager>(store.preferences(), clock, SecureRandom::shared(), http, backendURL);
        tracker = std::make_unique<ActivityTracker>(store.preferences(), clock);
        rewards->earnFrom(*tracker);
    }

    QJsonObject storedObject(const QString& key) { return JsonReader::parse(store.preferences().data(key).value_or("{}")).toObject(); }
    QJsonArray storedArray(const QString& key) { return JsonReader::parse(store.preferences().data(key).value_or("[]")).toArray(); }
};
