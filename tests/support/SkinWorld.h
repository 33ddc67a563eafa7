#pragma once

#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "ManualClock.h"
#include "Platform/AppConfig.h"
#include "Platform/HttpAccess.h"
#include "Platform/NotificationCenter.h"
#include "TempStore.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <memory>

// The install's data folder as a package has it: the shipped cat's frames under Skins/cat.
inline void shipTheCat(const QString& dataDir)
{
    QDir(dataDir).mkpath("Skins/cat");
    QImage frame(32, 32, QImage::Format_ARGB32);
    frame.fill(QColor(0xFF, 0x95, 0x00));
    for (const char* file : {"idle.png", "tap_left.png", "tap_right.png", "tap_both.png"})
        frame.save(dataDir + QStringLiteral("/Skins/cat/") + QLatin1String(file));
}

// The skin side of the application on a real store and real folders, talking to the backend at
// backendURL with anonKey.
class SkinWorld {
public:
    // shipsCat: the install's data folder holds the shipped cat (as a package has it).
    SkinWorld(const QString& backendURL, const QByteArray& anonKey, bool shipsCat = true)
    {
        config.backendURL = backendURL;
        config.anonKey = QString::fromUtf8(anonKey);
        if (shipsCat)
            shipTheCat(resources.path());
        cloud = std::make_unique<CloudSkinService>(config, http, clock, cacheRoot.filePath("SkinCache"));
        QObject::connect(&notifications, &NotificationCenter::posted, [this](const QString& name) {
            if (name == SkinManager::skinsDidChange)
                ++skinsDidChangePosts;
        });
    }

    // The skin manager as a (re)launch builds it.
    SkinManager& launchSkinManager()
    {
        skins.reset();
        skins = std::make_unique<SkinManager>(
            store.preferences(), *cloud, http, notifications, cacheRoot.filePath("CustomSkins"), QStringList{resources.path()});
        return *skins;
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc())};
    TempStore store;
    QTemporaryDir cacheRoot;
    QTemporaryDir resources;
    AppConfig config;
    HttpAccess http;
    NotificationCenter notifications;
    std::unique_ptr<CloudSkinService> cloud;
    std::unique_ptr<SkinManager> skins;
    int skinsDidChangePosts = 0;
};

// A catalogue answer in the backend's row form; frames are served by frameBase/<id>/<file>.
inline QByteArray catalogueJson(const QList<std::tuple<QString, QString, bool>>& rows, const QString& frameBase)
{
    QJsonArray array;
    for (const auto& [id, rarity, eligible] : rows) {
        const QString base = frameBase + QLatin1Char('/') + id + QLatin1Char('/');
        array.append(QJsonObject{{"id", id}, {"name", "name_" + id}, {"display_name", "Skin " + id}, {"rarity", rarity},
            {"idle_url", base + "idle.png"}, {"tap_left_url", base + "tap_left.png"}, {"tap_right_url", base + "tap_right.png"},
            {"tap_both_url", base + "tap_both.png"}, {"is_active", true}, {"lootbox_eligible", eligible}, {"created_at", "2026-12-01"}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}
