// From a press reaching the application to the tap frame being drawn: the delegate's per-event
// rule, the sprite, the view's bindings and one render of the character window.
#include "App/AppDelegate.h"
#include "BenchSupport.h"
#include "App/FloatingWindow.h"
#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/AppConfig.h"
#include "Platform/HttpAccess.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"
#include "Rewards/RewardManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(WumpetsPlugin)

namespace {

void BM_PressToPicture(benchmark::State& state)
{
    QTemporaryDir dir;
    AppConfig config;
    config.backendURL = QStringLiteral("http://127.0.0.1:9");
    HttpAccess http;
    NotificationCenter notifications;
    Preferences preferences(dir.filePath("preferences.sqlite3"));
    CloudSkinService cloud(config, http, SystemClock::shared(), dir.filePath("SkinCache"));
    SkinManager skins(preferences, cloud, http, notifications, dir.filePath("CustomSkins"), {});
    RewardManager rewards(preferences, SystemClock::shared(), SecureRandom::shared(), http, QString());
    ActivityTracker tracker(preferences, SystemClock::shared(), rewards);
    RealtimeClient client(config.backendURL, QString());
    PlayerNameManager names(preferences, SecureRandom::shared());
    RealtimeManager realtime(client, preferences, skins, names, SecureRandom::shared());
    AppDelegate delegate({tracker, rewards, skins, realtime, preferences, notifications,
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/wumpets")});
    delegate.setupCharacterWindow();
    FloatingWindow* window = delegate.characterWindow();
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    waitUntil([&] { return frames > 0; }, 5000);

    std::vector<double> latenciesUs;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        // Let the character settle back to idle so that every press changes the picture.
        waitUntil([&] { return delegate.characterScene()->characterSprite()->currentState() == CharacterSprite::AnimationState::idle; }, 2000);
        waitUntil([] { return false; }, 20);
        const int before = frames;
        const qint64 start = clock.nsecsElapsed();
        delegate.handleGlobalEvent({InputEvent::Kind::keyDown, std::nullopt});
        waitUntil([&] { return frames > before; }, 1000);
        latenciesUs.push_back(double(clock.nsecsElapsed() - start) / 1000.0);
    }
    reportPercentiles(state, latenciesUs);
}
BENCHMARK(BM_PressToPicture)->Iterations(300)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
