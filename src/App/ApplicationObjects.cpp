/*
 * Chooses the folders the long-lived objects keep their files in, and builds the objects in
 * declaration order, each from objects initialised before it. standard() uses the user's own
 * preference, cache and autostart places, with the install beside the executable; inside() puts
 * all of them under one folder. Once every member exists, the tracker is linked to the rewards.
 * The destructor shuts HTTP down before any member is destroyed. delegateServices returns
 * references into this object, so this object must outlive whatever holds them.
 */
#include "App/ApplicationObjects.h"

#include "Platform/AppConfig.h"
#include "Platform/Paths.h"

#include <QCoreApplication>

ApplicationObjects::Places ApplicationObjects::Places::standard()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // Two folders are searched for built-in skins: the install's share folder one level up, and
    // one directly beside the program.
    return {Paths::preferencesFile(), Paths::cacheDir(), Paths::autostartDir(), QCoreApplication::applicationFilePath(),
        appDir + QStringLiteral("/../share/wumpets"),
        {appDir + QStringLiteral("/../share/wumpets"), appDir + QStringLiteral("/share/wumpets")}};
}

ApplicationObjects::Places ApplicationObjects::Places::inside(const QString& dir, const QString& resourceDir)
{
    // The autostart program is a fixed path rather than the running executable, and built-in skins
    // are looked for only in resourceDir.
    return {dir + QStringLiteral("/preferences.sqlite3"), dir + QStringLiteral("/cache"), dir + QStringLiteral("/autostart"),
        QStringLiteral("/usr/bin/wumpets"), resourceDir, {resourceDir}};
}

// Later initialisers read this->places, the member already filled, because the parameter places
// has been moved from by then.
ApplicationObjects::ApplicationObjects(const AppConfig& config, Places places, Clock& clock, Random& random)
    : places(std::move(places))
    , preferences(this->places.preferencesFile)
    , cloud(config, http, clock, this->places.cacheDir + QStringLiteral("/SkinCache"))
    , skins(preferences, cloud, http, notifications, this->places.cacheDir + QStringLiteral("/CustomSkins"), this->places.skinDirs)
    , rewards(preferences, clock, random, http, config.backendURL)
    , tracker(preferences, clock)
    , client(config.backendURL, config.anonKey)
    , names(preferences, random)
    , realtime(client, preferences, skins, names, random)
    , lootBoxes(cloud, random, clock)
    , launchAtLogin(this->places.autostartDir, this->places.program)
    , m_config(config)
    , m_random(random)
{
    rewards.earnFrom(tracker);
}

ApplicationObjects::~ApplicationObjects()
{
    // A download ended now finishes its task with every object it may still touch alive; left to
    // the network's own end it would never resume.
    http.shutDown();
}

void ApplicationObjects::startCatalogueDownloads()
{
    skins.loadCloudSkins();
    lootBoxes.refreshCloudSkins();
}

AppDelegate::Services ApplicationObjects::delegateServices()
{
    return {tracker, rewards, skins, realtime, preferences, notifications, places.resourceDir, lootBoxes, cloud, http, names, launchAtLogin,
        m_random, m_config};
}
