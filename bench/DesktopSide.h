#pragma once
// What the desktop benchmarks share: a player's side with the application's objects on a real
// profile, and the process's own memory and CPU.
#include "App/ApplicationObjects.h"
#include "BenchSupport.h"
#include "Platform/AppConfig.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"

#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <memory>

// One player's side: a profile, its objects and, when shown, the application's delegate.
struct Side {
    explicit Side(const QString& url, const QByteArray& key, const QString& name)
        : config(configFor(url, key))
        , objects(config,
              ApplicationObjects::Places::inside(dir.path(), QCoreApplication::applicationDirPath() + QStringLiteral("/../share/wumpets")),
              SystemClock::shared(), SecureRandom::shared())
    {
        objects.names.setPlayerName(name);
        objects.rewards.markFreeLootBoxClaimed();
    }
    AppDelegate& show()
    {
        delegate = std::make_unique<AppDelegate>(objects.delegateServices());
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }
    static AppConfig configFor(const QString& url, const QByteArray& key)
    {
        AppConfig config;
        config.backendURL = url;
        config.anonKey = QString::fromUtf8(key);
        return config;
    }

    QTemporaryDir dir;
    AppConfig config;
    ApplicationObjects objects;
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
