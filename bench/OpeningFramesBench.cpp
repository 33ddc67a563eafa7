// The loot box opening on screen: frames drawn per second while its timeline runs (the pulse,
// the shake, the burst and the fade, then the spring of the card), against a real backend.
#include "BackendLauncher.h"
#include "Character/CloudSkinService.h"
#include "Platform/AppConfig.h"
#include "Platform/HttpAccess.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Preferences.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"
#include "Platform/TimerSource.h"
#include "Rewards/LootBoxService.h"
#include "UI/LootBox/LootBoxOpening.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickView>
#include <QTemporaryDir>

namespace {

// The backend, store and services are made once and shared by the three iterations; each iteration
// gets a fresh opening and view.
void BM_LootBoxOpeningFrames(benchmark::State& state)
{
    BackendLauncher backend;
    QTemporaryDir dir;
    AppConfig config;
    config.backendURL = backend.url;
    config.anonKey = QString::fromUtf8(backend.key);
    HttpAccess http;
    NotificationCenter notifications;
    Preferences preferences(dir.filePath("preferences.sqlite3"));
    CloudSkinService cloud(config, http, SystemClock::shared(), dir.filePath("SkinCache"));
    LootBoxService lootBoxes(cloud, SecureRandom::shared(), SystemClock::shared());
    for (auto _ : state) {
        LootBoxOpening opening({lootBoxes, cloud, http, preferences, notifications, TimerSource::system()}, {}, {});
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setInitialProperties({{"opening", QVariant::fromValue(&opening)}});
        view.setSource(QUrl(QStringLiteral("qrc:/Wumpets/UI/LootBox/LootBoxOpeningView.qml")));
        view.resize(350, 500);
        view.show();
        // After the window is exposed, 300 ms pass so that the first-show rendering is not counted
        // as frames of the opening.
        waitUntil([&] { return view.isExposed(); }, 5000);
        runEventsFor(300);
        int frames = 0;
        // Connected only after the settling span, so frames counts just the timeline; the
        // connection ends with the view at the end of the iteration.
        QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { ++frames; });
        QElapsedTimer elapsed;
        elapsed.start();
        opening.tapBox();
        waitUntil([&] { return opening.hasResult(); }, 10000);
        runEventsFor(600); // the card springs in
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        // With UseManualTime this span, from the tap to the card's spring, is the reported time.
        state.SetIterationTime(seconds);
        // Example: 54 frames in 0.9 s give 60 frames a second.
        state.counters["frames_per_s"] = frames / seconds;
    }
}
BENCHMARK(BM_LootBoxOpeningFrames)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}
