/*
 * Tests the scene that draws another player's character from their presence: which hat addresses
 * it will fetch, how often it fetches, how many hat files it keeps on disk, which skin it shows,
 * and when a change reloads anything. A scripted local server stands in for the backend and counts
 * requests per path. Captured standard output is searched for the refusal messages the scene logs.
 * Each scene takes the world's skin manager, preferences and HTTP client, a hats folder and the
 * backend URL. giveTimeForWhatMustNotHappen waits a fixed time so the test can check that a fetch
 * or display did not happen.
 */
#include "App/AppDelegate.h"
#include "App/FloatingWindow.h"
#include "App/PopupWindow.h"
#include "App/RemotePlayerWindows.h"
#include "App/ResizeHandleView.h"
#include "App/ScreenCoordinates.h"
#include "App/WindowGeometry.h"
#include "Character/RemoteCharacterScene.h"
#include "EventWait.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/LaunchAtLoginManager.h"
#include "Platform/Preferences.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "RoomMembers.h"
#include "ScriptedServer.h"
#include "SkinWorld.h"
#include "TestFiles.h"
#include "UI/Popup/CharacterPopup.h"
#include "UI/Settings/SettingsPages.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QQuickItem>
#include <QSystemTrayIcon>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>

// Another player's character: its skin and hat, fetched only from where they may come.
namespace {

// A 16 x 8 red picture, as a member's hat.
QByteArray redHatPng()
{
    // Built fresh on each call. Its 16 x 8 size is checked after download to prove the stored file
    // is this picture.
    QImage hat(16, 8, QImage::Format_ARGB32);
    hat.fill(Qt::red);
    return pngBytes(hat);
}

}

TEST(RemoteCharacterScene, HatsComeOncePerMinuteAndOnlyFromTheBackendsStorageOrPublicAddresses)
{
    ScriptedServer server;
    const QByteArray png = redHatPng();
    const QString storage = QStringLiteral("/storage/v1/object/public/hats");
    // Five distinct hat paths under the backend's public storage, all serving the same picture, so
    // fetches can be counted per path.
    for (int i = 0; i < 5; ++i)
        server.on(QStringLiteral("%1/hat-%2.png").arg(storage).arg(i), {200, png, "image/png"});
    // The same picture at the server root, outside storage, to catch a fetch that ignores the
    // storage path.
    server.on("/hat-0.png", {200, png, "image/png"});
    SkinWorld world(server.url(), "key");
    QTemporaryDir hats;
    // Every host spelling below uses this server's port, so any request that got through would
    // reach this server and be counted.
    const QString port = QString::number(QUrl(server.url()).port());
    // The backend is elsewhere: this machine and its network are no place to fetch from, under
    // whatever spelling of their addresses.
    RemoteCharacterScene elsewhere(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl("http://backend.example"), 0},
        member("p", "Pat"));
    // Captures standard output so the refusal log can be searched afterwards.
    testing::internal::CaptureStdout();
    // Each spelling names this machine or a local network, and the backend here is a different
    // host. None of them is the backend's storage, so none may be fetched.
    for (const char* host : {"127.0.0.1", "127.1", "2130706433", "0x7f.1", "localhost", "[::1]", "10.1.2.3", "192.168.0.7", "169.254.1.1",
             "[::ffff:127.0.0.1]", "[::127.0.0.1]", "[64:ff9b::7f00:1]", "[2002:7f00:1::1]", "[64:ff9b:1::1]"})
        elsewhere.configure(member("p", "Pat", "cat", "http://" + QString::fromLatin1(host) + ":" + port + storage + "/hat-0.png"));
    giveTimeForWhatMustNotHappen(300); // a fetch from any of them
    const std::string log = testing::internal::GetCapturedStdout();
    // Zero hits on the storage path show that no spelling got through. The log must contain the
    // refusal message naming the first host.
    EXPECT_EQ(server.hits(storage + "/hat-0.png"), 0);
    EXPECT_NE(log.find("Refused a remote player's hat from 127.0.0.1: not the backend's storage or a public address"), std::string::npos)
        << log;

    // On the backend, only its storage: not another path, nor another port of its host.
    RemoteCharacterScene wrongPlace(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url()), 0},
        member("o", "Oz"));
    // Right host and port, but a path outside storage.
    wrongPlace.configure(member("o", "Oz", "cat", server.url() + "/hat-0.png"));
    giveTimeForWhatMustNotHappen(100); // its fetch
    // The storage path on the same host but on a different port; no request may reach this server.
    wrongPlace.configure(member("o", "Oz", "cat", QStringLiteral("http://127.0.0.1:631%1/hat-0.png").arg(storage)));
    giveTimeForWhatMustNotHappen(300);
    EXPECT_EQ(server.hits("/hat-0.png"), 0);

    // From the backend's storage, one fetch a minute, whatever the member changes meanwhile.
    RemoteCharacterScene here(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url())},
        member("q", "Quin"));
    // Five hat changes in a row from storage. Only the first is fetched; the rest fall within the
    // same minute.
    for (int i = 0; i < 5; ++i)
        here.configure(member("q", "Quin", "cat", QStringLiteral("%1%2/hat-%3.png").arg(server.url(), storage).arg(i)));
    // Waits for the first fetch, then leaves time for any second one before counting requests
    // across all five paths.
    ASSERT_TRUE(waitUntil([&] { return server.hits(storage + "/hat-0.png") == 1; }));
    giveTimeForWhatMustNotHappen(300); // a second fetch within the minute
    int fetched = 0;
    for (int i = 0; i < 5; ++i)
        fetched += server.hits(QStringLiteral("%1/hat-%2.png").arg(storage).arg(i));
    EXPECT_EQ(fetched, 1);

    // A hat on the backend that redirects to this machine under another name is not followed.
    server.on(storage + "/moved.png", {302, "moved", "text/plain", 0, ("http://localhost:" + port + "/hat-secret.png").toUtf8()});
    server.on("/hat-secret.png", {200, png, "image/png"});
    RemoteCharacterScene moved(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url())}, member("r", "Rue"));
    testing::internal::CaptureStdout();
    moved.configure(member("r", "Rue", "cat", server.url() + storage + "/moved.png"));
    ASSERT_TRUE(waitUntil([&] { return server.hits(storage + "/moved.png") == 1; }));
    giveTimeForWhatMustNotHappen(300); // the redirect followed
    const std::string movedLog = testing::internal::GetCapturedStdout();
    // No request reached the redirect target, and the log names the refused redirect.
    EXPECT_EQ(server.hits("/hat-secret.png"), 0);
    EXPECT_NE(
        movedLog.find("Refused a redirect from " + (server.url() + storage + "/moved.png").toStdString() + ": this download follows none"),
        std::string::npos)
        << movedLog;
}

TEST(RemoteCharacterScene, OnlyTheNewestHatsAreKept)
{
    ScriptedServer server;
    const QByteArray png = redHatPng();
    // Eight more hats than the scene keeps, each at its own path, so older files must be removed
    // for the folder to end at maxKeptHats.
    const int hatCount = int(RemoteCharacterScene::maxKeptHats) + 8;
    for (int i = 0; i < hatCount; ++i)
        server.on(QStringLiteral("/storage/v1/object/public/hats/%1.png").arg(i), {200, png, "image/png"});
    SkinWorld world(server.url(), "key");
    QTemporaryDir hats;
    RemoteCharacterScene scene(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url()), 0},
        member("p", "Pat"));
    for (int i = 0; i < hatCount; ++i) {
        // The hat worn before this change, so the wait below ends only once the new hat is on
        // screen and its file is written.
        const QUrl worn = scene.characterSprite()->hatSource();
        scene.configure(member("p", "Pat", "cat", QStringLiteral("%1/storage/v1/object/public/hats/%2.png").arg(server.url()).arg(i)));
        ASSERT_TRUE(waitUntil([&] { return scene.characterSprite()->hatSource() != worn; })) << i;
    }
    // Counts plain files only; exactly maxKeptHats remain after all the downloads.
    EXPECT_EQ(QDir(hats.path()).entryList(QDir::Files).size(), RemoteCharacterScene::maxKeptHats);
    // The hat worn is among them.
    EXPECT_TRUE(QFileInfo::exists(scene.characterSprite()->hatSource().toLocalFile()));
}

TEST(RemoteCharacterScene, AMemberInTheCatIsDrawnInTheCatWhateverWeWear)
{
    SkinWorld world("http://127.0.0.1:9", "key");
    QTemporaryDir mine;
    QImage frame(8, 8, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    for (const char* file : {"idle.png", "tap_left.png", "tap_right.png", "tap_both.png"})
        frame.save(mine.filePath(QString::fromUtf8(file)));
    SkinManager& skins = world.launchSkinManager();
    // Our own selected skin is a blue custom one, so the checks below show that the remote scene
    // does not borrow it.
    skins.registerCustomSkin("my_blue", mine.path(), std::nullopt);
    world.store.preferences().setString("selectedSkin", "my_blue");
    QTemporaryDir hats;
    RemoteCharacterScene scene(
        QSizeF(100, 100), {skins, world.store.preferences(), world.http, QString(), hats.path()}, member("p", "Pat"));
    // A member added without a skin argument is drawn in the cat, not in our my_blue.
    EXPECT_EQ(scene.characterSprite()->currentSkinName(), "cat");
    // Its frames are the shipped cat's, not ours.
    EXPECT_TRUE(scene.characterSprite()->frameSource().toLocalFile().startsWith(world.resources.filePath("Skins/cat")))
        << scene.characterSprite()->frameSource().toString().toStdString();
}

TEST(RemoteCharacterScene, SkinAndHatChangesLoadOnlyWhatIsNew)
{
    ScriptedServer server;
    const QByteArray png = redHatPng();
    const QString storage = server.url() + "/storage/v1/object/public/hats";
    server.on("/storage/v1/object/public/hats/hat.png", {200, png, "image/png"});
    // Answered slowly, so it arrives only after the member has already switched to the next hat.
    server.on("/storage/v1/object/public/hats/slow-hat.png", {200, png, "image/png", 600});
    // Bytes presented as a PNG whose picture, as the comment below says, is too large to decode;
    // they must never be shown.
    server.on("/storage/v1/object/public/hats/huge.png",
        {200, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000027100000271008060000005c72a865"), "image/png"});
    SkinWorld world(server.url(), "key");
    QTemporaryDir hats;
    // The backend's storage may serve hats; every change is fetched here, at once.
    RemoteCharacterScene scene(QSizeF(100, 100),
        {world.launchSkinManager(), world.store.preferences(), world.http, QString(), hats.path(), QUrl(server.url()), 0},
        member("p", "Pat"));
    // At 100 x 100 the sprite sits at (50, 57.5) and the name label size is 6.
    EXPECT_EQ(scene.spritePosition(), QPointF(50, 57.5));
    EXPECT_EQ(scene.labelSize(), 6);
    int reloads = 0;
    // Counts presentation changes, so a repeat of the same skin and hat can be shown to reload
    // nothing.
    QObject::connect(scene.characterSprite(), &CharacterSprite::presentationChanged, [&] { ++reloads; });

    scene.configure(member("p", "Pat", "cat", storage + "/hat.png"));
    scene.configure(member("p", "Pat", "cat", storage + "/hat.png")); // same skin, same hat
    // Neither call changed the skin, so nothing reloaded.
    EXPECT_EQ(reloads, 0);
    ASSERT_TRUE(waitUntil([&] { return !scene.characterSprite()->hatSource().isEmpty(); }));
    // The repeated hat was requested once, and the stored copy is the 16 x 8 picture inside the
    // hats folder.
    EXPECT_EQ(server.hits("/storage/v1/object/public/hats/hat.png"), 1);
    EXPECT_EQ(QImage(scene.characterSprite()->hatSource().toLocalFile()).size(), QSize(16, 8));
    EXPECT_TRUE(scene.characterSprite()->hatSource().toLocalFile().startsWith(hats.path()));

    scene.configure(member("p", "Pat")); // the hat is dropped
    EXPECT_TRUE(scene.characterSprite()->hatSource().isEmpty());
    // The hat URL is cleared along with the shown hat.
    EXPECT_FALSE(scene.currentHatURL());

    // A hat that arrives after the member changed it is thrown away; a picture too large to decode
    // and an address that is not a web address are never shown.
    scene.configure(member("p", "Pat", "cat", storage + "/slow-hat.png"));
    scene.configure(member("p", "Pat", "cat", storage + "/huge.png"));
    // Waits until both responses have gone out, then another 200 ms in case either one gets shown.
    ASSERT_TRUE(waitUntil([&] {
        return server.served("/storage/v1/object/public/hats/slow-hat.png") == 1
            && server.served("/storage/v1/object/public/hats/huge.png") == 1;
    }));
    giveTimeForWhatMustNotHappen(200); // either shown
    // Still a single request for the slow hat: switching away did not make the scene ask for it
    // again.
    EXPECT_EQ(server.hits("/storage/v1/object/public/hats/slow-hat.png"), 1);
    EXPECT_TRUE(scene.characterSprite()->hatSource().isEmpty());
    // A file URL to a local system file is not a web address and must never be displayed.
    scene.configure(member("p", "Pat", "cat", "file:///etc/passwd"));
    giveTimeForWhatMustNotHappen(100); // the file shown
    EXPECT_TRUE(scene.characterSprite()->hatSource().isEmpty());

    // A new skin updates currentSkin and reloads the presentation; the name still comes from the
    // member.
    scene.configure(member("p", "Pat", "space_cat"));
    EXPECT_EQ(scene.currentSkin(), "space_cat");
    EXPECT_GE(reloads, 1);
    EXPECT_EQ(scene.name(), "Pat");
}
