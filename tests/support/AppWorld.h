#pragma once

#include "App/ApplicationObjects.h"
#include "ManualClock.h"
#include "ManualTimerSource.h"
#include "Platform/AppConfig.h"
#include "Platform/SecureRandom.h"
#include "SkinWorld.h"
#include "UI/LootBox/LootBoxOpening.h"

#include <QTemporaryDir>

// What the application's objects stand on in a test: a clock moved by hand, a fresh profile
// folder and an install's data folder with the shipped cat.
struct AppGround {
    AppGround(const QString& url, const QByteArray& key)
    {
        config.backendURL = url;
        config.anonKey = QString::fromUtf8(key);
        shipTheCat(resources.path());
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc())};
    QTemporaryDir profile;
    QTemporaryDir resources;
    AppConfig config;
};

// The application's objects as a launch builds them, on a real store, talking to the backend at
// url; what the screens' state objects and the delegate are made from in the tests. Time in the
// screens moves by hand (timers).
class AppWorld : public AppGround, public ApplicationObjects {
public:
    explicit AppWorld(const QString& url, const QByteArray& key = "key")
        : AppGround(url, key)
        , ApplicationObjects(config, Places::inside(profile.path(), resources.path()), clock, SecureRandom::shared())
    {
    }

    LootBoxOpening::Services opening() { return {lootBoxes, cloud, http, preferences, notifications, timers}; }

    ManualTimerSource timers;
    QString copied; // what a screen put on the clipboard
};
