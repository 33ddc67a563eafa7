/*
 * Checks the first-run flow from the welcome through the free loot box to equipping the drawn
 * skin. OnboardingFlow wires an Onboarding to an AppWorld, a log file in a temporary directory and
 * a completion counter, and records the skin named by each SkinDidChange post. Each test goes
 * through openGift, tapBox and 1100 ms of manual timer time, waits for skinRevealed, then calls
 * equipAndComplete and waits for the completion callback. The last test makes the same steps with
 * keys on OnboardingView.qml. A real BackendProcess serves the normal paths, and a ScriptedServer
 * serves one whose frames cannot be fetched.
 */
#include "AppWorld.h"
#include "BackendProcess.h"
#include "EventWait.h"
#include "ManualTimerSource.h"
#include "Platform/SecureRandom.h"
#include "Rewards/LootBoxService.h"
#include "Rewards/RewardManager.h"
#include "ScriptedServer.h"
#include "UI/Onboarding/Onboarding.h"
#include "ViewHarness.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <gtest/gtest.h>

namespace {

// The first-run flow on a real store and a backend: the welcome, the free box, and equipping.
class OnboardingFlow {
public:
    // The completion callback only counts, so a test can check how many times it ran. logDir is
    // declared before world and onboarding, so its directory exists by the time the log path is
    // handed to Onboarding.
    explicit OnboardingFlow(const QString& url, const QByteArray& key = "key")
        : world(url, key)
        , onboarding({world.opening(), world.rewards, world.skins, logDir.filePath("onboarding.log")}, [this] { ++completed; })
    {
        // equipped stays empty unless a SkinDidChange post arrives, and the failed-download test
        // relies on that.
        world.notifications.observe(
            "SkinDidChange", &onboarding, [this](const QVariantMap& info) { equipped = info.value("skin").toString(); });
    }

    // From the welcome to the revealed card.
    bool openTheFreeBox()
    {
        onboarding.openGift();
        onboarding.lootBox()->tapBox();
        // The box animation runs on the world's manual timers, so no time passes until they are
        // advanced. The reveal then comes asynchronously, so it is polled for up to 10 s.
        world.timers.advance(1100);
        return waitUntil([&] { return onboarding.phase() == Onboarding::Phase::skinRevealed; }, 10000);
    }
    QString log() const
    {
        // Rereads the whole file on each call. It returns an empty string until the file exists,
        // or whenever it cannot be opened.
        QFile file(logDir.filePath("onboarding.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir logDir;
    AppWorld world;
    Onboarding onboarding;
    int completed = 0;
    QString equipped;
};

}

TEST(Onboarding, TheFreeBoxIsWonEquippedAndClaimedOnlyAtTheEnd)
{
    BackendProcess backend;
    OnboardingFlow flow(backend.url(), backend.anonKey());
    EXPECT_EQ(flow.onboarding.phase(), Onboarding::Phase::welcome);
    // Output is captured because each log line must appear on standard output as well as in the
    // file.
    testing::internal::CaptureStdout();
    flow.onboarding.openGift();
    flow.onboarding.lootBox()->tapBox();
    // This is 75 ms into the shake; the remaining 1025 ms make the same 1100 ms that the helper
    // advances in one step.
    flow.world.timers.advance(75);
    EXPECT_EQ(flow.onboarding.lootBox()->shakeOffset(), -15); // it shakes harder than a bought box
    flow.world.timers.advance(1025);
    ASSERT_TRUE(waitUntil([&] { return flow.onboarding.phase() == Onboarding::Phase::skinRevealed; }, 10000));
    EXPECT_FALSE(flow.onboarding.lootBox()->isDuplicate()); // nothing counts as owned
    EXPECT_FALSE(flow.world.rewards.playerState().hasClaimedFreeLootBox); // not before "EQUIP & START"
    const CloudSkin skin = flow.onboarding.lootBox()->result()->skin;

    flow.onboarding.equipAndComplete();
    flow.onboarding.equipAndComplete(); // a second press starts nothing
    ASSERT_TRUE(waitUntil([&] { return flow.completed > 0; }, 15000));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(flow.completed, 1);
    EXPECT_TRUE(flow.world.rewards.playerState().hasClaimedFreeLootBox);
    EXPECT_EQ(flow.world.rewards.playerState().ownedSkinIds, QStringList{skin.id});
    EXPECT_EQ(flow.world.preferences.string("selectedSkin"), skin.name);
    EXPECT_EQ(flow.equipped, skin.name);
    EXPECT_TRUE(flow.world.cloud.isSkinCached(skin.id));
    const QStringList lines = {QStringLiteral("[Onboarding] Equipping skin: %1 (id: %2)").arg(skin.name, skin.id),
        "[Onboarding] Starting skin download task...", "[Onboarding] Downloading skin files...", "[Onboarding] Skin cached successfully",
        "[Onboarding] Refreshing SkinManager...", "[Onboarding] SkinManager refreshed",
        "[Onboarding] Setting selectedSkin to: " + skin.name, "[Onboarding] Posting SkinDidChange notification",
        "[Onboarding] Complete! Calling onComplete()"};
    // Each search starts where the previous line was found, so the lines must appear in the file
    // in the listed order.
    qsizetype at = 0;
    for (const QString& line : lines) {
        at = flow.log().indexOf(line, at);
        EXPECT_GE(at, 0) << line.toStdString(); // in this order, in the log file
        EXPECT_NE(output.find(line.toStdString()), std::string::npos) << line.toStdString();
    }
}

TEST(Onboarding, AFailedDownloadStillCompletesWithTheSkinOwnedButNotEquipped)
{
    // A catalogue whose frames cannot be fetched.
    ScriptedServer server;
    // One common skin: whatever the roll, the draw falls back to it.
    server.on("/rest/v1/skins", {200, catalogueJson({{"s1", "common", true}}, server.url() + "/missing")});
    OnboardingFlow flow(server.url());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(flow.openTheFreeBox());
    flow.onboarding.equipAndComplete();
    ASSERT_TRUE(waitUntil([&] { return flow.completed > 0; }, 15000));
    // Output is captured only to keep it off the console; its text is not checked here.
    testing::internal::GetCapturedStdout();
    // The draw is still recorded as owned and the free box as claimed. The selected skin and the
    // SkinDidChange post are what the failed caching leaves out.
    EXPECT_EQ(flow.world.rewards.playerState().ownedSkinIds, QStringList{"s1"});
    EXPECT_TRUE(flow.world.rewards.playerState().hasClaimedFreeLootBox);
    EXPECT_FALSE(flow.world.preferences.string("selectedSkin"));
    EXPECT_TRUE(flow.equipped.isEmpty());
    EXPECT_TRUE(flow.log().contains("[Onboarding] ERROR: Failed to cache skin: "));
}

TEST(OnboardingView, ReturnGoesThroughGiftBoxAndEquip)
{
    BackendProcess backend;
    OnboardingFlow flow(backend.url(), backend.anonKey());
    QQuickView view;
    // The view is loaded from resources, so its imports are also looked up under qrc:/.
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // Set before setSource, so the root object is created with onboarding already bound.
    view.setInitialProperties({{"onboarding", QVariant::fromValue(&flow.onboarding)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Wumpets/UI/Onboarding/OnboardingView.qml")));
    // On failure, the first QML error is printed.
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.resize(400, 500);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.isExposed(); }));
    const auto shot = [&](const QString& name) { ViewHarness::savePicture(view, "onboarding-" + name); };
    const auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    };
    const auto pressReturn = [&] { press(Qt::Key_Return); };
    shot("welcome");
    press(Qt::Key_Tab); // to the gift button: pressing it hides it, and the next screen takes the keys
    EXPECT_TRUE(view.activeFocusItem() && view.activeFocusItem()->property("text") == "OPEN YOUR GIFT");
    shot("welcome-focus");
    pressReturn();
    EXPECT_EQ(flow.onboarding.phase(), Onboarding::Phase::openingBox);
    shot("box");
    // Return on the box screen taps the box, which starts the shake.
    pressReturn();
    EXPECT_EQ(flow.onboarding.lootBox()->phase(), LootBoxOpening::Phase::shaking);
    flow.world.timers.advance(1100);
    ASSERT_TRUE(waitUntil([&] { return flow.onboarding.phase() == Onboarding::Phase::skinRevealed; }, 10000));
    shot("revealed");
    QQuickItem* name = view.rootObject()->findChild<QQuickItem*>("skinName");
    ASSERT_TRUE(name);
    // The reveal shows the skin's display name in capitals.
    EXPECT_EQ(name->property("text").toString(), flow.onboarding.lootBox()->displayName().toUpper());
    testing::internal::CaptureStdout();
    // Return on the revealed card equips and completes. Output is captured only to keep the
    // onboarding lines off the console.
    pressReturn();
    ASSERT_TRUE(waitUntil([&] { return flow.completed == 1; }, 15000));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(flow.world.rewards.playerState().hasClaimedFreeLootBox);
}
