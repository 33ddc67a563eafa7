/*
 * Checks that a SingleInstance claim on a runtime directory allows only one holder at a time. A
 * later claimant fails and passes its request line to the holder's callback: "show" when none is
 * given, or the text it was given. Clients that send nothing, or a line that is too long, are
 * dropped without a request. After release, a new claim succeeds.
 */
#include "App/AppDelegate.h"
#include "App/SingleInstance.h"
#include "App/WindowGeometry.h"
#include "AppWorld.h"
#include "BackendProcess.h"
#include "EventWait.h"
#include "ManualClock.h"
#include "ManualTimerSource.h"
#include "Models/ActivityTracker.h"
#include "Multiplayer/PlayerNameManager.h"
#include "Multiplayer/RealtimeManager.h"
#include "Platform/AppConfig.h"
#include "Platform/LaunchAtLoginManager.h"
#include "Platform/Preferences.h"
#include "Platform/Realtime/RealtimeClient.h"
#include "Platform/SecureRandom.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "RoomMember.h"
#include "ScriptedServer.h"
#include "SkinWorld.h"
#include "TaskRunner.h"
#include "UI/MenuPopover/MenuPopover.h"
#include "UI/Settings/ActivityHistory.h"
#include "UI/Settings/SettingsPages.h"
#include "ViewHarness.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QPalette>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <gtest/gtest.h>

TEST(SingleInstance, ANewCopyStartsOnceTheFirstHasLetGo)
{
    QTemporaryDir runtime;
    SingleInstance first(runtime.path());
    QStringList requests;
    ASSERT_TRUE(first.claim([&](const QString& request) { requests << request; }));
    SingleInstance second(runtime.path());
    // The losing claim sends its default request, "show", to the holder, and it arrives on the
    // event loop, hence the wait below.
    EXPECT_FALSE(second.claim([](const QString&) {}));
    EXPECT_TRUE(waitUntil([&] { return requests == QStringList{"show"}; })); // it was asked to come forward
    SingleInstance invited(runtime.path());
    EXPECT_FALSE(invited.claim([](const QString&) {}, "join K7QX"));
    EXPECT_TRUE(waitUntil([&] { return requests.size() == 2; }));
    EXPECT_EQ(requests.last(), "join K7QX");
    // A client that sends no line, or one too long, is dropped without a request.
    QLocalSocket silent, chatty;
    silent.connectToServer(runtime.filePath("wumpets.socket"));
    chatty.connectToServer(runtime.filePath("wumpets.socket"));
    // 4096 bytes with no line end: the holder closes this connection instead of waiting for more.
    chatty.write(QByteArray(4096, 'j'));
    EXPECT_TRUE(waitUntil([&] { return chatty.state() == QLocalSocket::UnconnectedState; }));
    // The silent client is only dropped once the holder's request timeout runs out, so the wait
    // allows that plus a second.
    EXPECT_TRUE(waitUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }, SingleInstance::requestTimeoutMs + 1000));
    EXPECT_EQ(requests.size(), 2);

    // Once released, the directory can be claimed again, and the new claimant becomes the holder.
    first.release();
    SingleInstance restarted(runtime.path());
    EXPECT_TRUE(restarted.claim([](const QString&) {}));
}
