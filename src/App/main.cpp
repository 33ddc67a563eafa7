// Flumbo Zomps: the desktop companion.
#include "App/AppDelegate.h"
#include "App/LaunchAtLoginManager.h"
#include "App/ApplicationEnvironment.h"
#include "App/SingleInstance.h"
#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/InviteLink.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/AppConfig.h"
#include "Platform/Error.h"
#include "Platform/HttpAccess.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/Preferences.h"
#include "Platform/SecureRandom.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "UI/AccessibleControl.h"

#include <QApplication>
#include <QProcess>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(WumpetsPlugin)

int main(int argc, char** argv)
{
    ApplicationEnvironment::prepare();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wumpets"));
    QApplication::setApplicationDisplayName(QStringLiteral("Flumbo Zomps"));
    QApplication::setApplicationVersion(QStringLiteral(WUMPETS_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    AccessibleControl::install();

    // An invite link or --join CODE: the running copy joins, or this one once it has started.
    const InviteLink::Request invite = InviteLink::fromArguments(QApplication::arguments().mid(1));
    if (!invite.problem.isEmpty())
        std::fprintf(stderr, "wumpets: ignored the invitation: %s\n", qPrintable(invite.problem));

    AppDelegate* delegate = nullptr;
    SingleInstance instance(Paths::runtimeDir());
    try {
        const QString request = invite.code ? QStringLiteral("join ") + *invite.code : QStringLiteral("show");
        if (!instance.claim([&delegate](const QString& line) {
                if (delegate)
                    delegate->handleLaunchRequest(line);
            }, request)) {
            std::printf(invite.code ? "Flumbo Zomps is already running; it joins the room.\n"
                                    : "Flumbo Zomps is already running; it was brought to the front.\n");
            return 0;
        }
        Preferences::shared();
    } catch (const Error& error) {
        std::fprintf(stderr, "wumpets: %s\n", qPrintable(error.description()));
        return 1;
    }
    ActivityTracker& tracker = ActivityTracker::shared();
    RewardManager& rewards = RewardManager::shared();
    AppDelegate appDelegate({tracker, rewards, SkinManager::shared(), RealtimeManager::shared(), Preferences::shared(),
        NotificationCenter::shared(), QApplication::applicationDirPath() + QStringLiteral("/../share/wumpets"), LootBoxService::shared(),
        CloudSkinService::shared(), HttpAccess::shared(), PlayerNameManager::shared(), LaunchAtLoginManager::shared(), SecureRandom::shared(),
        AppConfig::shared()});
    delegate = &appDelegate;
    appDelegate.applicationDidFinishLaunching();
    if (invite.code)
        appDelegate.joinFromInvite(*invite.code);
    const int status = app.exec();
    if (appDelegate.restartRequested()) {
        // The new copy starts once everything here has ended, and finds the lock free.
        instance.release();
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
            std::fprintf(stderr, "wumpets: could not start again; start Flumbo Zomps yourself\n");
    }
    return status;
}
