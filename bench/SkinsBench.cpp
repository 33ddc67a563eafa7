// The skin side's work that happens while the character is on screen: reading a catalogue of
// 1,000 rows, drawing a loot box from it, and finding a skin by name among 1,000.
#include "BenchSupport.h"
#include "Character/CloudSkinService.h"
#include "Character/SkinManager.h"
#include "Platform/AppConfig.h"
#include "Platform/HttpAccess.h"
#include "Platform/JsonReader.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SecureRandom.h"
#include "Platform/SystemClock.h"
#include "Rewards/LootBoxService.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The row count of the generated catalogue. LoadedCatalogue checks this exact count after loading.
constexpr int rows = 1000;

QByteArray catalogueOf1000()
{
    // Rarity cycles through these seven entries by i % 7, so three rows in seven are common.
    static const char* rarities[] = {"common", "common", "common", "uncommon", "rare", "legendary", "mythic"};
    QJsonArray array;
    for (int i = 0; i < rows; ++i) {
        // Ids share a fixed prefix and end in i zero-padded to 12 digits. For example, i = 3 gives
        // an id ending in 000000000003, which is the id BM_OpenBoxOnALoadedCatalogue passes as
        // owned.
        const QString id = QStringLiteral("3f1c2a9e-3b57-4d2e-9a41-%1").arg(i, 12, 10, QLatin1Char('0'));
        const QString base = QStringLiteral("http://127.0.0.1:54321/storage/v1/object/public/skins/") + id + QLatin1Char('/');
        // Rows where i % 50 == 0 are not loot-box eligible: 20 of the 1,000, starting with row 0.
        array.append(QJsonObject{{"id", id}, {"name", QStringLiteral("skin_%1").arg(i)}, {"display_name", QStringLiteral("Skin %1").arg(i)},
            {"rarity", rarities[i % 7]}, {"idle_url", base + "idle.png"}, {"tap_left_url", base + "tap_left.png"},
            {"tap_right_url", base + "tap_right.png"}, {"tap_both_url", base + "tap_both.png"}, {"is_active", true},
            {"lootbox_eligible", i % 50 != 0}, {"created_at", "2026-12-01T00:00:00.000Z"}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Waits up to 10 s, running events, for the task to become ready. It then returns nothing for a
// void task, or takes the result through QCoro::waitFor.
template<typename T> T finish(QCoro::Task<T> task)
{
    waitUntil([&] { return task.isReady(); }, 10000);
    if constexpr (std::is_void_v<T>)
        return;
    else
        return QCoro::waitFor(std::move(task));
}

// A backend that serves the 1,000-row catalogue, and the services loaded from it.
struct LoadedCatalogue {
    // Both services are loaded before any benchmark loop runs. qFatal stops the run if the skins
    // did not all arrive or no rarity group was built.
    LoadedCatalogue()
    {
        finish(skins.loadCloudSkins());
        finish(lootBoxes.refreshCloudSkins());
        if (skins.cloudSkins().size() != rows || lootBoxes.cloudSkinsByRarity().isEmpty())
            qFatal("the catalogue did not load: %d skins", int(skins.cloudSkins().size()));
    }

    // Each request builds the catalogue afresh. Listening on port 0 lets the system choose a free
    // port, and the port returned becomes part of the backend URL.
    static AppConfig serve(QHttpServer& server)
    {
        server.route("/rest/v1/skins",
            [](const QHttpServerRequest&) { return QHttpServerResponse(QByteArrayLiteral("application/json"), catalogueOf1000()); });
        AppConfig config;
        config.backendURL = QStringLiteral("http://127.0.0.1:%1").arg(server.listen(QHostAddress::LocalHost, 0));
        return config;
    }

    // Members initialise in declaration order, so the server must come before config, whose
    // initialiser calls serve(server). The services come after the objects they are given.
    QHttpServer server;
    QTemporaryDir dir;
    AppConfig config = serve(server);
    HttpAccess http;
    NotificationCenter notifications;
    Preferences preferences{dir.filePath("preferences.sqlite3")};
    CloudSkinService cloud{config, http, SystemClock::shared(), dir.filePath("SkinCache")};
    SkinManager skins{preferences, cloud, http, notifications, dir.filePath("CustomSkins"), {}};
    LootBoxService lootBoxes{cloud, SecureRandom::shared(), SystemClock::shared()};
};

// Decoding alone, with no network: parsing the body and converting each row. The body is built
// once, outside the loop.
void BM_DecodeCatalogue1000(benchmark::State& state)
{
    const QByteArray body = catalogueOf1000();
    for (auto _ : state) {
        const QJsonArray array = JsonReader::asArray(JsonReader::parse(body), {});
        QList<CloudSkin> skins;
        skins.reserve(array.size());
        for (const QJsonValue& row : array)
            skins.append(CloudSkin::fromJson(row));
        benchmark::DoNotOptimize(skins);
    }
}
BENCHMARK(BM_DecodeCatalogue1000)->Unit(benchmark::kMicrosecond);

void BM_OpenBoxOnALoadedCatalogue(benchmark::State& state)
{
    LoadedCatalogue loaded;
    const QStringList owned = {QStringLiteral("3f1c2a9e-3b57-4d2e-9a41-000000000003")};
    for (auto _ : state)
        benchmark::DoNotOptimize(finish(loaded.lootBoxes.openBox(owned)));
}
BENCHMARK(BM_OpenBoxOnALoadedCatalogue)->Unit(benchmark::kMicrosecond);

void BM_GetSkinAmong1000(benchmark::State& state)
{
    LoadedCatalogue loaded;
    const QString last = QStringLiteral("skin_%1").arg(rows - 1); // the worst case: the end of the last list
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded.skins.getSkin(last));
}
BENCHMARK(BM_GetSkinAmong1000)->Unit(benchmark::kMicrosecond);

}
