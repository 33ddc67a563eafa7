// Flumbo Zomps: the desktop companion.
#include "App/AppDelegate.h"
#include "App/ApplicationEnvironment.h"
#include "App/ApplicationObjects.h"
#include "App/EmbeddedBackend.h"
#include "App/SessionEndSignals.h"
#include "App/SingleInstance.h"
#include "Multiplayer/InviteLink.h"
#include "Platform/AppConfig.h"
#include "Platform/DesktopNotification.h"
#include "Platform/Error.h"
#include "Platform/Log.h"
#include "Platform/Paths.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"
#include "UI/Kit/AccessibleControl.h"

#include <QApplication>
#include <QProcess>
#include <QTime>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(WumpetsPlugin)

namespace {

// The backend installed beside the program, started for this session; where it cannot start,
// the configuration says why and the application runs without skins and rooms.
std::unique_ptr<EmbeddedBackend> startLocalBackend()
{
    const std::optional<QString> program = EmbeddedBackend::findProgram(QApplication::applicationDirPath());
    if (!program) {
        Log::line(QStringLiteral("No wumpets-backend beside the program and none named in config.json: skins and rooms are unavailable"));
        AppConfig::localBackendFailed(
            QStringLiteral("wumpets-backend is not installed beside the program in %1.").arg(QApplication::applicationDirPath()));
        return nullptr;
    }
    auto backend = std::make_unique<EmbeddedBackend>(*program);
    if (const std::optional<EmbeddedBackend::Endpoint> endpoint = backend->start(Paths::stateDir() + QStringLiteral("/backend.log")))
        AppConfig::useLocalBackend(endpoint->url, endpoint->anonKey);
    else
        AppConfig::localBackendFailed(backend->problem());
    return backend;
}

}

int main(int argc, char** argv)
{
    ApplicationEnvironment::prepare();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wumpets"));
    // No display name: Qt would append it to every window title ("Wumpets Settings — Flumbo
    // Zomps"); each window says what it is, and the menu entry names the application.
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
        if (!instance.claim(
                [&delegate](const QString& line) {
                    if (delegate)
                        delegate->handleLaunchRequest(line);
                },
                request)) {
            std::printf(invite.code ? "Flumbo Zomps is already running; it joins the room.\n"
                                    : "Flumbo Zomps is already running; it was brought to the front.\n");
            return 0;
        }
    } catch (const Error& error) {
        std::fprintf(stderr, "wumpets: %s\n", qPrintable(error.description()));
        return 1;
    }
    // Without a backend named in config.json: the local one installed beside the program, which
    // outlives everything below and ends with the application if it was started here.
    std::unique_ptr<EmbeddedBackend> localBackend;
    if (!AppConfig::shared().namesBackend)
        localBackend = startLocalBackend();
    std::unique_ptr<ApplicationObjects> objects;
    try {
        objects = std::make_unique<ApplicationObjects>(
            AppConfig::shared(), ApplicationObjects::Places::standard(), SystemClock::shared(), SecureRandom::shared());
    } catch (const Error& error) {
        std::fprintf(stderr, "wumpets: %s\n", qPrintable(error.description()));
        return 1;
    }
    if (localBackend)
        localBackend->onEndedUnexpectedly([&notifications = objects->notifications](const QString& what) {
            DesktopNotification::show(QStringLiteral("The local backend stopped"), what);
            AppConfig::localBackendEnded(
                QStringLiteral("It ended at %1: %2").arg(QTime::currentTime().toString(QStringLiteral("HH:mm")), what));
            notifications.post(AppConfig::backendDidChange, {{QStringLiteral("description"), AppConfig::shared().backendDescription()}});
        });
    AppDelegate appDelegate(objects->delegateServices());
    delegate = &appDelegate;
    // Logout, shutdown, Ctrl+C: the same orderly quit as the Quit command.
    SessionEndSignals sessionEnd;
    QObject::connect(&sessionEnd, &SessionEndSignals::received, &appDelegate, [&appDelegate] { appDelegate.quit(); });
    appDelegate.applicationDidFinishLaunching();
    appDelegate.afterFirstPicture([&objects] { objects->startCatalogueDownloads(); });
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
