#pragma once

#include "ManualTimerSource.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/LaunchAtLoginManager.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "SkinWorld.h"
#include "UI/LootBox/LootBoxOpening.h"

#include <QTemporaryDir>

// The application's shared objects as a launch builds them, on a real store, talking to the
// backend at url; what the screens' state objects are made from in the tests. Time in the screens
// moves by hand (timers); the autostart folder is a temporary one.
class AppWorld {
public:
    explicit AppWorld(const QString& url, const QByteArray& key = "key")
        : world(url, key)
        , rewards(world.store.preferences(), world.clock, SecureRandom::shared(), world.http, url)
        , tracker(world.store.preferences(), world.clock)
        , lootBoxes(*world.cloud, SecureRandom::shared(), world.clock)
        , client(url, QString::fromUtf8(key))
        , names(world.store.preferences(), SecureRandom::shared())
        , realtime(client, world.store.preferences(), world.launchSkinManager(), names, SecureRandom::shared())
        , launchAtLogin(autostart.filePath("autostart"), QStringLiteral("/usr/bin/wumpets"))
    {
        rewards.earnFrom(tracker);
    }

    LootBoxOpening::Services opening()
    {
        return {lootBoxes, *world.cloud, world.http, world.store.preferences(), world.notifications, timers};
    }

    SkinWorld world;
    RewardManager rewards;
    ActivityTracker tracker;
    LootBoxService lootBoxes;
    ManualTimerSource timers;
    RealtimeClient client;
    PlayerNameManager names;
    RealtimeManager realtime;
    QTemporaryDir autostart;
    LaunchAtLoginManager launchAtLogin;
    QString copied; // what a screen put on the clipboard
};
