#pragma once

#include "App/AppDelegate.h"
#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/HttpAccess.h"
#include "Platform/LaunchAtLoginManager.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Preferences.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"

#include <QStringList>

class Clock;
class Random;
struct AppConfig;

// The application's long-lived objects, made in the order they lean on each other and ended in
// the reverse, after the downloads still under way have ended while their owners are alive: what
// the program, the tests' worlds and the benchmarks all start from.
class ApplicationObjects {
public:
    // Where the objects keep their files.
    struct Places {
        QString preferencesFile;
        QString cacheDir; // the downloaded frames and the player's own skins
        QString autostartDir;
        QString program; // what the autostart entry starts
        QString resourceDir; // the installed data: skins, fonts, sounds
        QStringList skinDirs; // where the built-in skins are looked for

        // The player's own folders and the install beside the program.
        static Places standard();
        // Everything in one folder, the install's data in resourceDir.
        static Places inside(const QString& dir, const QString& resourceDir);
    };

    // Throws Error when the store cannot be opened at all.
    ApplicationObjects(const AppConfig& config, Places places, Clock& clock, Random& random);
    ~ApplicationObjects();
    ApplicationObjects(const ApplicationObjects&) = delete;
    ApplicationObjects& operator=(const ApplicationObjects&) = delete;

    // The catalogue, fetched in the background for the skins and the boxes.
    void startCatalogueDownloads();
    AppDelegate::Services delegateServices();

    const Places places;
    HttpAccess http;
    NotificationCenter notifications;
    Preferences preferences;
    CloudSkinService cloud;
    SkinManager skins;
    RewardManager rewards;
    ActivityTracker tracker;
    RealtimeClient client;
    PlayerNameManager names;
    RealtimeManager realtime;
    LootBoxService lootBoxes;
    LaunchAtLoginManager launchAtLogin;

private:
    const AppConfig& m_config;
    Random& m_random;
};
