#pragma once
// What the desktop benchmarks share: a player's side with the application's objects on a real
// profile, and the process's own memory and CPU.
#include "App/AppDelegate.h"
#include "BenchSupport.h"
#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/AppConfig.h"
#include "Platform/HttpAccess.h"
#include "Platform/LaunchAtLoginManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"

#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <memory>

// One player's side: a profile, its managers and, when shown, the application's delegate.
struct Side {
    explicit Side(const QString& url, const QByteArray& key, const QString& name)
        : client(url, QString::fromUtf8(key))
    {
        config.backendURL = url;
        config.anonKey = QString::fromUtf8(key);
        names.setPlayerName(name);
        rewards.markFreeLootBoxClaimed();
    }
    AppDelegate& show()
    {
        delegate = std::make_unique<AppDelegate>(AppDelegate::Services{tracker, rewards, skins, realtime, preferences, notifications,
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/wumpets"), lootBoxes, cloud, http, names, launchAtLogin,
            SecureRandom::shared(), config});
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    QTemporaryDir dir;
    AppConfig config;
    HttpAccess http;
    NotificationCenter notifications;
    Preferences preferences{dir.filePath("preferences.sqlite3")};
    CloudSkinService cloud{config, http, SystemClock::shared(), dir.filePath("SkinCache")};
    SkinManager skins{preferences, cloud, http, notifications, dir.filePath("CustomSkins"), {}};
    RewardManager rewards{preferences, SystemClock::shared(), SecureRandom::shared(), http, QString()};
    ActivityTracker tracker{preferences, SystemClock::shared()};
    RealtimeClient client;
    PlayerNameManager names{preferences, SecureRandom::shared()};
    RealtimeManager realtime{client, preferences, skins, names, SecureRandom::shared()};
    LootBoxService lootBoxes{cloud, SecureRandom::shared(), SystemClock::shared()};
    LaunchAtLoginManager launchAtLogin{dir.filePath("autostart"), QStringLiteral("/usr/bin/wumpets")};
    std::unique_ptr<AppDelegate> delegate;
};

inline qint64 residentKiB()
{
    return statusKiB();
}

inline double cpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The process's CPU use while idle for the given time, in percent of one core.
inline double idleCpuPercent(int ms)
{
    const double start = cpuSeconds();
    runEventsFor(ms);
    return 100 * (cpuSeconds() - start) / (ms / 1000.0);
}
