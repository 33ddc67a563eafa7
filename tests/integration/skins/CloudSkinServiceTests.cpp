/*
 * Integration tests for CloudSkinService: catalogue fetching and its reuse window, lookup of one
 * row by id, and the download of four frames into a per-skin cache folder. The
 * CloudSkinServiceTest fixture shares one BackendProcess across its suite. The scripted tests
 * build their own ScriptedServer or RawHttpServer and a SkinWorld pointed at it. SkinWorld
 * supplies the service, a clock the test advances and a temporary cache root, so a test can step
 * through the five-minute window and inspect the files written. Failure cases check both the exact
 * error text and that a refused download leaves no files behind.
 */
#include "BackendProcess.h"
#include "Character/CloudSkinError.h"
#include "RawHttpServer.h"
#include "ScriptedServer.h"
#include "SkinWorld.h"
#include "TaskRunner.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Set only between SetUpTestSuite and TearDownTestSuite. Each fixture's world initializer reads
// it, so fixture tests must not run outside that span.
BackendProcess* backend = nullptr;

class CloudSkinServiceTest : public testing::Test {
protected:
    // One backend process serves the whole suite instead of one per test.
    static void SetUpTestSuite() { backend = new BackendProcess(); }
    static void TearDownTestSuite()
    {
        // Setting the pointer to null after delete leaves no dangling address for a later suite.
        delete backend;
        backend = nullptr;
    }
    // Built per test from the shared backend. It relies on SetUpTestSuite having already run.
    SkinWorld world{backend->url(), backend->anonKey()};
};

// Files only, sorted by name, so comparisons with expected lists do not depend on directory order.
// A missing folder gives an empty list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Encodes a solid green image of the given size. The decoded dimensions can be large while the PNG
// bytes stay small.
QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::green);
    return pngBytes(image);
}

// All four frame URLs are the same, so one scripted path answers every frame. The other fields
// keep their defaults.
CloudSkin rowWith(const QString& id, const QString& url)
{
    CloudSkin row;
    row.id = id;
    row.idleURL = row.tapLeftURL = row.tapRightURL = row.tapBothURL = url;
    return row;
}

}

TEST_F(CloudSkinServiceTest, FetchesTheActiveCatalogueAndOneRowById)
{
    const auto catalogue = run(world.cloud->fetchSkinCatalog());
    ASSERT_TRUE(catalogue.ok()) << catalogue.error.toStdString();
    EXPECT_GE(catalogue.value->size(), 19);
    // A successful fetch also becomes the service's stored copy, and getSkinRarity reads from it.
    EXPECT_EQ(world.cloud->cloudSkins(), *catalogue.value);
    EXPECT_EQ(world.cloud->getSkinRarity("Bonk_tier_3"), ItemRarity::mythic);
    EXPECT_FALSE(world.cloud->getSkinRarity("unknown"));

    const auto tier = run(world.cloud->fetchSkin("Bonk_tier_2"));
    ASSERT_TRUE(tier.ok());
    EXPECT_EQ((*tier.value)->displayName, "Bonk Champion II");
    // An unknown id is a successful outcome holding an empty optional, not an error.
    EXPECT_FALSE(*run(world.cloud->fetchSkin("no-such-skin")).value);
    // Characters that would add filters or parameters stay inside the id.
    for (const char* id : {"Bonk_tier_1&is_active=eq.false", "Bonk_tier_1&select=id", "x%26id=eq.Bonk_tier_1", "Bonk_tier_1#"})
        EXPECT_FALSE(*run(world.cloud->fetchSkin(QString::fromUtf8(id))).value) << id;
}

TEST_F(CloudSkinServiceTest, CachesTheFourFramesOnce)
{
    const std::optional<CloudSkin> row = *run(world.cloud->fetchSkin("Bonk_tier_1")).value;
    ASSERT_TRUE(row);
    // Not cached until getCachedSkinPath downloads the frames. That call returns
    // cacheDirectory(id), holding exactly the four snake_case frame files.
    EXPECT_FALSE(world.cloud->isSkinCached(row->id));
    const auto path = run(world.cloud->getCachedSkinPath(row->id));
    ASSERT_TRUE(path.ok()) << path.error.toStdString();
    EXPECT_EQ(*path.value, world.cloud->cacheDirectory(row->id));
    EXPECT_EQ(filesIn(**path.value), (QStringList{"idle.png", "tap_both.png", "tap_left.png", "tap_right.png"}));
    EXPECT_EQ(QImage(**path.value + "/tap_left.png").size(), QSize(32, 32));
    EXPECT_TRUE(world.cloud->isSkinCached(row->id));
    // An unknown id again gives an empty optional rather than an error.
    EXPECT_FALSE(*run(world.cloud->getCachedSkinPath("no-such-skin")).value);
}

TEST(CloudSkinServiceScripted, CatalogueIsReusedForFiveMinutesAfterANonEmptyAnswer)
{
    ScriptedServer server;
    server.on("/rest/v1/skins", {200, catalogueJson({{"a", "common", true}}, server.url())});
    SkinWorld world(server.url(), "key");
    ASSERT_TRUE(run(world.cloud->fetchSkinCatalog()).ok());
    // At 299 s the copy is still reused, so the three fetches below cost no request.
    world.clock.advance(299);
    // Every answer from the cache leaves the cache as it was.
    for (int hit = 0; hit < 3; ++hit) {
        EXPECT_EQ(run(world.cloud->fetchSkinCatalog()).value.value_or(QList<CloudSkin>{}).size(), 1) << hit;
        EXPECT_EQ(world.cloud->cloudSkins().size(), 1) << hit;
        EXPECT_EQ(world.cloud->getSkinRarity("a"), ItemRarity::common) << hit;
    }
    EXPECT_EQ(server.hits("/rest/v1/skins"), 1);
    // This brings the elapsed time to 300 s. The request reaches the server, so reuse lasts
    // strictly less than 300 s.
    world.clock.advance(1);
    ASSERT_TRUE(run(world.cloud->fetchSkinCatalog()).ok());
    EXPECT_EQ(server.hits("/rest/v1/skins"), 2);

    // An empty answer is kept but not reused.
    server.on("/rest/v1/skins", {200, "[]"});
    // An empty list is not reused, so each of the two fetches hits the server and the count goes
    // from 2 to 4.
    world.clock.advance(301);
    run(world.cloud->fetchSkinCatalog());
    run(world.cloud->fetchSkinCatalog());
    EXPECT_EQ(server.hits("/rest/v1/skins"), 4);
}

TEST(CloudSkinServiceScripted, AHugeCatalogueIsCutToItsBoundsWithALine)
{
    ScriptedServer server;
    QList<std::tuple<QString, QString, bool>> rows;
    for (int i = 0; i < 1500; ++i)
        rows.append({QStringLiteral("s%1").arg(i), "common", true});
    server.on("/rest/v1/skins", {200, catalogueJson(rows, server.url())});
    SkinWorld world(server.url(), "key");
    testing::internal::CaptureStdout();
    const auto many = run(world.cloud->fetchSkinCatalog());
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(many.ok()) << many.error.toStdString();
    // 1500 rows are cut to maxCatalogueRows, keeping them in order, so the last one kept is s999.
    // A log line reports the cut.
    EXPECT_EQ(many.value->size(), CloudSkinService::maxCatalogueRows);
    EXPECT_EQ(many.value->last().id, "s999");
    EXPECT_NE(log.find("The skin catalogue has 1500 rows; only the first 1000 are kept"), std::string::npos) << log;

    // Past its byte bound the catalogue is not read at all, and the one before stays.
    server.on("/rest/v1/skins", {200, "[" + QByteArray(3 * 1024 * 1024, ' ') + "]"});
    world.clock.advance(301);
    // A body of about 3 MiB exceeds the 2 MiB bound, so the download stops with an error and the
    // previous 1000 rows stay.
    EXPECT_EQ(run(world.cloud->fetchSkinCatalog()).error, "The download is larger than 2 MiB and was stopped");
    EXPECT_EQ(world.cloud->cloudSkins().size(), 1000);
}

// One row of the catalogue-failure table. name becomes the test-name suffix, and status and body
// form the scripted reply.
struct FailingCatalogue {
    const char* name;
    int status;
    const char* body;
    const char* error; // empty: a decoding error, whose text comes from the parser
};

class CatalogueFailure : public testing::TestWithParam<FailingCatalogue> { };

TEST_P(CatalogueFailure, FailsAndKeepsTheListReceivedBefore)
{
    ScriptedServer server;
    server.on("/rest/v1/skins", {200, catalogueJson({{"a", "rare", true}}, server.url())});
    SkinWorld world(server.url(), "key");
    ASSERT_TRUE(run(world.cloud->fetchSkinCatalog()).ok());
    // Saved so the test can check that a failed fetch changes neither the rows nor the recorded
    // fetch time.
    const std::optional<Date> fetchedAt = world.cloud->lastFetchTime();

    server.on("/rest/v1/skins", {GetParam().status, GetParam().body, "text/html"});
    // 600 s is past the reuse window, so the failing request does reach the server.
    world.clock.advance(600);
    const auto outcome = run(world.cloud->fetchSkinCatalog());
    EXPECT_FALSE(outcome.ok());
    if (*GetParam().error) {
        EXPECT_EQ(outcome.error, GetParam().error);
    } else {
        EXPECT_FALSE(outcome.error.isEmpty());
    }
    EXPECT_EQ(world.cloud->cloudSkins().size(), 1);
    EXPECT_EQ(world.cloud->lastFetchTime(), fetchedAt);
}

// 404 and 500 give the fixed text whatever the body says. An HTML page, an empty body and a row
// missing created_at fail during decoding.
INSTANTIATE_TEST_SUITE_P(Cases, CatalogueFailure,
    testing::Values(FailingCatalogue{"status404", 404, "[]", "Failed to fetch skins from cloud"},
        FailingCatalogue{"status500", 500, R"({"message":"boom"})", "Failed to fetch skins from cloud"},
        FailingCatalogue{"htmlPage", 200, "<html><body>Bad gateway</body></html>", ""}, FailingCatalogue{"emptyBody", 200, "", ""},
        FailingCatalogue{"rowMissingCreatedAt", 200, R"([{"id":"a"}])", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CloudSkinServiceScripted, AFrameThatFailsMidwayKeepsTheEarlierOnesAndIsRetriedAlone)
{
    ScriptedServer server;
    const QByteArray png = pngOf(QSize(4, 4));
    for (const char* file : {"idle.png", "tap_left.png", "tap_both.png"})
        server.on(QStringLiteral("/f/s1/") + file, {200, png, "image/png"});
    // Frames are fetched in order. A 404 on tap_right stops the download there, so idle and
    // tap_left are on disk and tap_both is never requested.
    server.on("/f/s1/tap_right.png", {404, "missing", "text/plain"});
    server.on("/rest/v1/skins", {200, catalogueJson({{"s1", "common", true}}, server.url() + "/f")});
    SkinWorld world(server.url(), "key");
    const CloudSkin row = run(world.cloud->fetchSkinCatalog()).value->first();

    auto outcome = run(world.cloud->downloadAndCacheSkin(row));
    EXPECT_EQ(outcome.error, "Failed to download skin frame: tapRight");
    EXPECT_EQ(filesIn(world.cloud->cacheDirectory("s1")), (QStringList{"idle.png", "tap_left.png"}));

    server.on("/f/s1/tap_right.png", {200, png, "image/png"});
    // On retry only the missing frames are requested: idle and tap_both are hit once in total,
    // tap_right twice.
    outcome = run(world.cloud->downloadAndCacheSkin(row));
    EXPECT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_EQ(server.hits("/f/s1/idle.png"), 1);
    EXPECT_EQ(server.hits("/f/s1/tap_right.png"), 2);
    EXPECT_EQ(server.hits("/f/s1/tap_both.png"), 1);
    EXPECT_TRUE(world.cloud->isSkinCached("s1"));
}

TEST(CloudSkinServiceScripted, FramesFromUnsafePlacesAreRefused)
{
    ScriptedServer server;
    // A body of 9 MiB, above the 8 MiB frame bound.
    server.on("/big.png", {200, QByteArray(9 * 1024 * 1024, 'x'), "image/png"});
    // The first redirect points at a file URL and must not be followed. The second points at
    // another http path on the same server and must be followed.
    server.on("/moved.png", {302, "", "text/plain", 0, "file:///etc/passwd"});
    server.on("/hop.png", {302, "", "text/plain", 0, (server.url() + "/frame.png").toUtf8()});
    server.on("/frame.png", {200, pngOf(QSize(4, 4)), "image/png"});
    SkinWorld world(server.url(), "key");

    EXPECT_TRUE(run(world.cloud->downloadAndCacheSkin(rowWith("local", "file:///etc/passwd"))).error.contains("http and https"));
    EXPECT_TRUE(run(world.cloud->downloadAndCacheSkin(rowWith("big", server.url() + "/big.png"))).error.contains("larger than 8 MiB"));
    // A redirect to a local file is not followed, and the refusal is what the player sees.
    EXPECT_EQ(run(world.cloud->downloadAndCacheSkin(rowWith("moved", server.url() + "/moved.png"))).error,
        "Refused a redirect to file:///etc/passwd: only http and https are followed");
    EXPECT_EQ(run(world.cloud->downloadAndCacheSkin(rowWith("x", "not a url at all ::"))).error, "Invalid URL for cloud skin service");
    // None of the refused downloads leaves any file in its cache folder.
    for (const char* id : {"local", "big", "moved"})
        EXPECT_TRUE(filesIn(world.cloud->cacheDirectory(id)).isEmpty()) << id;
    // Redirects between http addresses are still followed.
    EXPECT_TRUE(run(world.cloud->downloadAndCacheSkin(rowWith("hop", server.url() + "/hop.png"))).ok());
    EXPECT_TRUE(world.cloud->isSkinCached("hop"));

    // Ids from the network never leave the cache folder.
    const QStringList before = QDir(world.cacheRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Ids that would be a parent, the folder itself, a hidden name, a nested path or empty are
    // refused before any request. The hit count for big.png stays at the 1 from earlier.
    for (const char* id : {"../escape", "..", ".", ".hidden", "a/b", "a\\b", ""}) {
        const auto outcome = run(world.cloud->downloadAndCacheSkin(rowWith(QString::fromUtf8(id), server.url() + "/big.png")));
        EXPECT_TRUE(outcome.error.startsWith("Refused the skin id")) << id << " " << outcome.error.toStdString();
        EXPECT_FALSE(world.cloud->isSkinCached(QString::fromUtf8(id)));
    }
    // The cache root's listing is unchanged, so no folder was made inside or beside it.
    EXPECT_EQ(QDir(world.cacheRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(server.hits("/big.png"), 1);
}

TEST(CloudSkinServiceScripted, OnlyWholePngFramesOfSaneSizeAreCached)
{
    ScriptedServer server;
    // page sends HTML labelled as a PNG. bomb is a valid PNG whose decoded size is too large. cut
    // declares 5000 bytes, sends 40 and then closes the connection.
    server.on("/page.png", {200, "<html><body>Sign in to continue</body></html>", "image/png"});
    server.on("/bomb.png", {200, pngOf(QSize(8000, 8000)), "image/png"}); // a few KB that would inflate to 256 MB
    server.on("/good.png", {200, pngOf(QSize(32, 32)), "image/png"});
    RawHttpServer cut("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 5000\r\n\r\n" + pngOf(QSize(32, 32)).left(40),
        RawHttpServer::Then::close);
    SkinWorld world(server.url(), "key");
    const std::pair<const char*, QString> refused[]
        = {{"page", server.url() + "/page.png"}, {"bomb", server.url() + "/bomb.png"}, {"cut", cut.url() + "/idle.png"}};
    for (const auto& [id, url] : refused) {
        testing::internal::CaptureStdout();
        const auto outcome = run(world.cloud->downloadAndCacheSkin(rowWith(id, url)));
        // The output is captured and discarded only to keep the test log quiet.
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(outcome.ok()) << id;
        EXPECT_TRUE(filesIn(world.cloud->cacheDirectory(id)).isEmpty()) << id; // not even a temporary file
        EXPECT_FALSE(world.cloud->isSkinCached(id)) << id;
    }
    EXPECT_TRUE(run(world.cloud->downloadAndCacheSkin(rowWith("good", server.url() + "/good.png"))).ok());
    EXPECT_TRUE(world.cloud->isSkinCached("good"));
}

TEST(CloudSkinServiceScripted, ABackendAddressThatIsNotAUrlIsAnInvalidUrl)
{
    // When the base address is not a URL, both the catalogue fetch and the single-row fetch fail
    // with the same text.
    SkinWorld world("not a url", "key");
    EXPECT_EQ(run(world.cloud->fetchSkinCatalog()).error, "Invalid URL for cloud skin service");
    EXPECT_EQ(run(world.cloud->fetchSkin("a")).error, "Invalid URL for cloud skin service");
}
