/*
 * Integration tests for SkinManager, which combines shipped skins, the cloud catalogue reached
 * through CloudSkinService, and custom skins registered from other players' frame URLs. The
 * SkinManagerTest fixture shares one BackendProcess across its suite. Each test calls
 * world.launchSkinManager(), and calling it again acts as a restart that reloads persisted state
 * from the same cache root. The tests count world.skinsDidChangePosts to check when change notices
 * are posted, read the CustomSkins folder to see what was written, and count GET lines in the
 * backend's output to see which requests were made.
 */
#include "BackendProcess.h"
#include "EventWait.h"
#include "ScriptedServer.h"
#include "SkinWorld.h"
#include "TaskRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Valid only between SetUpTestSuite and TearDownTestSuite. The fixture's world and framesOf both
// read it.
BackendProcess* backend = nullptr;

class SkinManagerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { backend = new BackendProcess(); }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }

    // Builds the public storage URLs of an existing catalogue skin, used as frames another player
    // announces. They are listed in the order the braces fill SkinRemoteURLs.
    SkinRemoteURLs framesOf(const QString& id) const
    {
        const QString base = backend->url() + "/storage/v1/object/public/skins/" + id + "/";
        return {base + "idle.png", base + "tap_left.png", base + "tap_right.png", base + "tap_both.png"};
    }

    SkinWorld world{backend->url(), backend->anonKey()};
};

// Keeps list order, so comparisons also check the order of skins.
QStringList names(const QList<Skin>& skins)
{
    QStringList result;
    for (const Skin& skin : skins)
        result.append(skin.name);
    return result;
}

}

TEST_F(SkinManagerTest, LoadsTheWholeCatalogueButKeepsOnlyCachedRowsAcrossARestart)
{
    SkinManager& skins = world.launchSkinManager();
    // The catalogue is empty until loadCloudSkins runs.
    EXPECT_TRUE(skins.cloudSkins().isEmpty());
    ASSERT_TRUE(run(skins.loadCloudSkins()).ok());
    EXPECT_GE(skins.cloudSkins().size(), 19);
    EXPECT_FALSE(skins.isLoadingCloudSkins());
    EXPECT_FALSE(skins.cloudSkinLoadError());
    EXPECT_EQ(world.skinsDidChangePosts, 1);
    EXPECT_TRUE(
        std::none_of(skins.cloudSkins().begin(), skins.cloudSkins().end(), [](const Skin& s) { return s.directoryPath.has_value(); }));

    ASSERT_TRUE(run(skins.ensureCloudSkinCached("Bonk_tier_3")).ok());
    EXPECT_EQ(world.skinsDidChangePosts, 2);
    EXPECT_TRUE(skins.getSkin("Bonk_tier_3")->hasAllFrames());

    // A new launch without the network: only the cached row is back.
    world.config.backendURL = "http://127.0.0.1:9";
    world.cloud = std::make_unique<CloudSkinService>(world.config, world.http, world.clock, world.cacheRoot.filePath("SkinCache"));
    SkinManager& again = world.launchSkinManager();
    EXPECT_EQ(names(again.cloudSkins()), QStringList{"Bonk_tier_3"});
    testing::internal::CaptureStdout();
    run(again.loadCloudSkins());
    const std::string output = testing::internal::GetCapturedStdout();
    // rfind with position 0 matches only at the start, so this checks that the output begins with
    // the prefix.
    EXPECT_EQ(output.rfind("Failed to load cloud skins: ", 0), 0u) << output;
    EXPECT_TRUE(again.cloudSkinLoadError());
    // The failed load keeps the row restored from the cache.
    EXPECT_EQ(names(again.cloudSkins()), QStringList{"Bonk_tier_3"});
}

TEST_F(SkinManagerTest, EnsuringACachedSkinDoesNothingAndAnUnknownOneFails)
{
    SkinManager& skins = world.launchSkinManager();
    ASSERT_TRUE(run(skins.ensureCloudSkinCached("Bonk_tier_1")).ok());
    const int posts = world.skinsDidChangePosts;
    // A skin that is already cached posts no notice the second time.
    ASSERT_TRUE(run(skins.ensureCloudSkinCached("Bonk_tier_1")).ok());
    EXPECT_EQ(world.skinsDidChangePosts, posts);
    EXPECT_EQ(run(skins.ensureCloudSkinCached("no-such-skin")).error, "Skin not found in cloud");
}

TEST_F(SkinManagerTest, AListedSkinFetchedElsewhereIsFoundWithItsFrames)
{
    // A loot box's handler fetches the frames through the service, not the manager.
    SkinManager& skins = world.launchSkinManager();
    run(skins.loadCloudSkins());
    const Skin listed = skins.cloudSkins().first();
    ASSERT_FALSE(listed.hasAllFrames());
    // The frames are cached through the service, so the manager's listed entry does not know about
    // them yet.
    ASSERT_TRUE(run(world.cloud->downloadAndCacheSkin(*run(world.cloud->fetchSkin(listed.id)).value.value())).ok());
    const int posts = world.skinsDidChangePosts;
    // ensureCloudSkinCached finds the frames on disk, updates the listed entry and posts exactly
    // one notice.
    ASSERT_TRUE(run(skins.ensureCloudSkinCached(listed.id)).ok());
    EXPECT_TRUE(skins.getSkin(listed.name)->hasAllFrames()); // what the character draws
    EXPECT_EQ(world.skinsDidChangePosts, posts + 1);
    ASSERT_TRUE(run(skins.ensureCloudSkinCached(listed.id)).ok());
    EXPECT_EQ(world.skinsDidChangePosts, posts + 1); // nothing new the second time
}

TEST_F(SkinManagerTest, GetCloudSkinCachesAndTheListedEntryFindsItsFrames)
{
    SkinManager& skins = world.launchSkinManager();
    run(skins.loadCloudSkins());
    // Looked up by name. If no row is named tiger the id is empty.
    const QString tigerId = [&] {
        for (const Skin& skin : skins.cloudSkins())
            if (skin.name == "tiger")
                return skin.id;
        return QString();
    }();
    const int posts = world.skinsDidChangePosts;
    // getCloudSkin downloads the frames. Lookup by name must then see them, and exactly one notice
    // is posted.
    const auto outcome = run(skins.getCloudSkin(tigerId));
    ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
    EXPECT_TRUE((*outcome.value)->hasAllFrames());
    // The character looks the skin up by name: it must find the frames just fetched.
    EXPECT_TRUE(skins.getSkin("tiger")->hasAllFrames());
    EXPECT_EQ(world.skinsDidChangePosts, posts + 1);
    EXPECT_FALSE(*run(skins.getCloudSkin("no-such-skin")).value);
}

TEST_F(SkinManagerTest, RemoteSkinsAreDownloadedOnceAndRegistered)
{
    SkinManager& skins = world.launchSkinManager();
    // Frames go to CustomSkins/<name>. The display name comes from displayNameFor, which turns
    // space_cat_17 into Space Cat.
    ASSERT_TRUE(run(skins.registerRemoteSkin("space_cat_17", framesOf("Bonk_tier_2"))).ok());
    const std::optional<Skin> skin = skins.getSkin("space_cat_17");
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->displayName, "Space Cat");
    EXPECT_TRUE(skin->hasAllFrames());
    EXPECT_EQ(skin->directoryPath, world.cacheRoot.filePath("CustomSkins/space_cat_17"));
    EXPECT_EQ(skin->remoteURLs, framesOf("Bonk_tier_2"));

    const QByteArray before = backend->output();
    // Registering the same name and URLs again sends no storage request, which is checked by
    // counting GET lines in the backend's output.
    ASSERT_TRUE(run(skins.registerRemoteSkin("space_cat_17", framesOf("Bonk_tier_2"))).ok());
    EXPECT_EQ(backend->output().count("GET /storage"), before.count("GET /storage")); // nothing fetched again

    // The custom list comes back after a restart.
    EXPECT_EQ(names(world.launchSkinManager().customSkins()), QStringList{"space_cat_17"});
}

TEST_F(SkinManagerTest, UnparseableAddressesRegisterAnEmptySkinThatIsTriedAgain)
{
    SkinManager& skins = world.launchSkinManager();
    const SkinRemoteURLs nonsense{"::", "http://[bad", "", "%%%"};
    // Unusable addresses still register a skin with no frames and write no files. A later
    // registration with good URLs downloads them.
    ASSERT_TRUE(run(skins.registerRemoteSkin("ghost_1", nonsense)).ok());
    ASSERT_TRUE(skins.getSkin("ghost_1"));
    EXPECT_FALSE(skins.getSkin("ghost_1")->hasAllFrames());
    EXPECT_TRUE(QDir(world.cacheRoot.filePath("CustomSkins/ghost_1")).isEmpty());
    ASSERT_TRUE(run(skins.registerRemoteSkin("ghost_1", framesOf("Bonk_tier_1"))).ok());
    EXPECT_TRUE(skins.getSkin("ghost_1")->hasAllFrames());
}

TEST_F(SkinManagerTest, NamesThatWouldLeaveTheFolderAreRefusedBeforeAnythingIsWritten)
{
    SkinManager& skins = world.launchSkinManager();
    const QString outside = world.cacheRoot.filePath("outside");
    // Each name is refused before any write: no folder outside the cache, no custom skin and no
    // change notice.
    for (const QString& name : {QStringLiteral("../outside"), QStringLiteral(".."), QStringLiteral("."), QStringLiteral(".hidden"),
             QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), QString()}) {
        const auto outcome = run(skins.registerRemoteSkin(name, framesOf("Bonk_tier_1")));
        EXPECT_TRUE(outcome.error.startsWith("Refused the skin name")) << outcome.error.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_TRUE(skins.customSkins().isEmpty());
    EXPECT_TRUE(QDir(world.cacheRoot.filePath("CustomSkins")).isEmpty());
    EXPECT_EQ(world.skinsDidChangePosts, 0);
}

TEST_F(SkinManagerTest, AFrameAnsweredWithAnErrorPageIsNotStoredAsAFrame)
{
    SkinManager& skins = world.launchSkinManager();
    SkinRemoteURLs urls = framesOf("Bonk_tier_1");
    // A path that does not exist makes the backend answer 404. The error names the frame and the
    // log names the file, and the skin is not registered.
    urls.tapRight = backend->url() + "/storage/v1/object/public/skins/Bonk_tier_1/missing.png";
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(skins.registerRemoteSkin("partly", urls)).error, "Failed to download skin frame: tapRight");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("tap_right.png: HTTP status 404"), std::string::npos);
    EXPECT_FALSE(skins.getSkin("partly"));
    EXPECT_FALSE(QFileInfo::exists(world.cacheRoot.filePath("CustomSkins/partly/tap_right.png")));
}

TEST_F(SkinManagerTest, APeersFramesComeOnlyFromTheBackendsStorageOrPublicAddresses)
{
    SkinManager& skins = world.launchSkinManager();
    // The backend's port, used to reach the same server as localhost and as [::1].
    const QString port = QString::number(QUrl(backend->url()).port());
    const QByteArray before = backend->outputUpToNow();
    // The backend's own host elsewhere than its storage, this machine under other names, a private
    // network: refused before any request, and no folder is made.
    for (const QString& idle :
        {backend->url() + "/rest/v1/skins?select=id", "http://localhost:" + port + "/storage/v1/object/public/skins/cat/idle.png",
            "http://[::1]:" + port + "/storage/v1/object/public/skins/cat/idle.png", QStringLiteral("http://10.0.0.1/idle.png")}) {
        SkinRemoteURLs urls = framesOf("Bonk_tier_1");
        urls.idle = idle;
        EXPECT_EQ(run(skins.registerRemoteSkin("sneaky", urls)).error, "Failed to download skin frame: idle") << idle.toStdString();
    }
    // Waits so that a request made late would still show in the backend's output.
    giveTimeForWhatMustNotHappen(200); // a request for any of them
    EXPECT_EQ(backend->output().count("GET "), before.count("GET "));
    EXPECT_FALSE(QFileInfo::exists(world.cacheRoot.filePath("CustomSkins/sneaky")));
    EXPECT_FALSE(skins.getSkin("sneaky"));
}

TEST_F(SkinManagerTest, OtherPlayersSkinsKeptAreBoundedAndTheOldestGoFirst)
{
    SkinManager& skins = world.launchSkinManager();
    // Two more skins than the bound. The two oldest, peer_skin_0 and peer_skin_1, must be dropped
    // along with their folders.
    const qsizetype count = SkinManager::maxCustomSkins + 2;
    for (qsizetype i = 0; i < count; ++i)
        ASSERT_TRUE(run(skins.registerRemoteSkin(QStringLiteral("peer_skin_%1").arg(i), framesOf("Bonk_tier_1"))).ok()) << i;
    EXPECT_EQ(skins.customSkins().size(), SkinManager::maxCustomSkins);
    EXPECT_EQ(skins.customSkins().first().name, "peer_skin_2");
    EXPECT_FALSE(QFileInfo::exists(world.cacheRoot.filePath("CustomSkins/peer_skin_0")));
    EXPECT_FALSE(QFileInfo::exists(world.cacheRoot.filePath("CustomSkins/peer_skin_1")));
    EXPECT_TRUE(skins.getSkin(QStringLiteral("peer_skin_%1").arg(count - 1))->hasAllFrames());
    EXPECT_EQ(
        QDir(world.cacheRoot.filePath("CustomSkins")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), SkinManager::maxCustomSkins);
    // After a restart the persisted list stays at the bound.
    EXPECT_EQ(world.launchSkinManager().customSkins().size(), SkinManager::maxCustomSkins);
}

TEST_F(SkinManagerTest, CustomSkinsReplaceByNameButNeverTakeACatalogueSkinsPlace)
{
    SkinManager& skins = world.launchSkinManager();
    run(skins.loadCloudSkins());
    QTemporaryDir folder;
    skins.registerCustomSkin("mine", folder.path(), std::nullopt);
    skins.registerCustomSkin("other", folder.path(), std::nullopt);
    skins.registerCustomSkin("mine", folder.path(), SkinRemoteURLs{"a", "b", "c", "d"});
    // Registering "mine" again replaces the entry and moves it to the end, so the order becomes
    // other, mine.
    EXPECT_EQ(names(skins.customSkins()), (QStringList{"other", "mine"}));
    EXPECT_TRUE(skins.getSkin("mine")->remoteURLs);
    // Lookups by name are case-sensitive.
    EXPECT_FALSE(skins.getSkin("Mine"));

    // A custom skin stored under a catalogue name (another player's art, from before) is not what
    // that name draws: the catalogue's is.
    skins.registerCustomSkin("tiger", folder.path(), SkinRemoteURLs{"a", "b", "c", "d"});
    EXPECT_NE(skins.getSkin("tiger")->id, "tiger");
    EXPECT_TRUE(skins.isOwnSkinName("tiger"));
    // After a restart too, when the catalogue's tiger is not loaded yet: nothing, not ours.
    const std::optional<Skin> afterRestart = world.launchSkinManager().getSkin("tiger");
    EXPECT_TRUE(!afterRestart || afterRestart->id != "tiger");
}

TEST_F(SkinManagerTest, APeerNamingOneOfOurSkinsChangesNothing)
{
    SkinManager& skins = world.launchSkinManager();
    run(skins.loadCloudSkins());
    const QByteArray before = backend->output();
    // A member announces the catalogue's tiger, and the shipped cat, with frames of its own.
    for (const char* name : {"tiger", "cat"})
        ASSERT_TRUE(run(skins.registerRemoteSkin(QString::fromUtf8(name), framesOf("Bonk_tier_2"))).ok()) << name;
    EXPECT_EQ(backend->output().count("GET /storage"), before.count("GET /storage")); // nothing fetched
    EXPECT_TRUE(skins.customSkins().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(world.cacheRoot.filePath("CustomSkins/tiger")));
    EXPECT_EQ(skins.getSkin("cat")->directoryPath, world.resources.filePath("Skins/cat"));
    EXPECT_TRUE(world.launchSkinManager().customSkins().isEmpty());
}

TEST(SkinManagerNames, DisplayNamesDropTheLastWordAndCapitalise)
{
    // The last underscore-separated word is dropped and the others are capitalised and
    // lower-cased, so mIXED_case_name becomes Mixed Case. Empty parts from repeated underscores
    // are skipped, so __x__y__ becomes X. A space also splits words, so "two words" becomes Two. A
    // single word such as bob, and "_", stay unchanged.
    const std::pair<const char*, const char*> cases[] = {{"space_cat_17", "Space Cat"}, {"party_hat", "Party"}, {"bob", "bob"},
        {"__x__y__", "X"}, {"mIXED_case_name", "Mixed Case"}, {"", ""}, {"_", "_"}, {"two words", "Two"}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SkinManager::displayNameFor(QString::fromUtf8(name)), QString::fromUtf8(expected)) << name;
}

TEST(SkinManagerOutage, TheChosenSkinsFramesAreFetchedOnceTheBackendIsBack)
{
    BackendProcess server;
    SkinWorld world{server.url(), server.anonKey()};
    SkinManager& skins = world.launchSkinManager();
    // A short retry delay, so a retry soon follows the backend's return.
    skins.setRefetchDelays({100});
    run(skins.loadCloudSkins()); // listed, no frames yet
    ASSERT_TRUE(skins.getSkin("tiger"));
    ASSERT_FALSE(skins.getSkin("tiger")->hasAllFrames());
    // The preference names tiger as the chosen skin while its frames are still missing.
    world.store.preferences().setString("selectedSkin", "tiger"); // a box won it while the backend was away
    // While the backend is down the tries fail; the one after it is back brings the frames.
    bool triedWhileDown = false;
    // Fires while the backend is restarting, so these first tries fail and only the retries can
    // bring the frames.
    QTimer::singleShot(200, [&] {
        skins.fetchChosenSkin("tiger");
        skins.fetchChosenSkin("tiger"); // one at a time
        triedWhileDown = true;
    });
    ASSERT_TRUE(server.restart(900));
    ASSERT_TRUE(triedWhileDown);
    // Waits up to 10000 for a retry to succeed after the restart.
    EXPECT_TRUE(waitUntil([&] { return skins.getSkin("tiger")->hasAllFrames(); }, 10000));
}
