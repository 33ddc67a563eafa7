#include "Platform/LaunchAtLoginManager.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LaunchAtLogin, AnEntryOfOursIsWrittenReadAndRemoved)
{
    QTemporaryDir config;
    const QString autostart = config.filePath("autostart");
    LaunchAtLoginManager manager(autostart, "/opt/Flumbo Zomps/bin/wumpets$1");
    EXPECT_FALSE(manager.isEnabled());
    int changes = 0;
    QObject::connect(&manager, &LaunchAtLoginManager::isEnabledChanged, [&] { ++changes; });

    ASSERT_TRUE(manager.setLaunchAtLogin(true));
    EXPECT_TRUE(manager.isEnabled());
    EXPECT_EQ(changes, 1);
    const QByteArray entry = readFile(autostart + "/wumpets.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n"));
    // The binary's path is quoted as the desktop entry rules ask.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/Flumbo Zomps/bin/wumpets\\$1\"\n")) << entry.toStdString();
    // A new manager reads the same from the folder.
    EXPECT_TRUE(LaunchAtLoginManager(autostart, "/x").isEnabled());

    ASSERT_TRUE(manager.setLaunchAtLogin(false));
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_FALSE(QFile::exists(autostart + "/wumpets.desktop"));
    EXPECT_TRUE(manager.setLaunchAtLogin(false)); // off when already off
}

TEST(LaunchAtLogin, HiddenOrForeignEntriesAreNotOursToCount)
{
    QTemporaryDir config;
    const QString autostart = config.path();
    const QString path = autostart + "/wumpets.desktop";
    LaunchAtLoginManager manager(autostart, "/usr/bin/wumpets");
    ASSERT_TRUE(manager.setLaunchAtLogin(true));
    // The desktop's own switch hides an entry rather than deleting it.
    writeFile(path, readFile(path) + "Hidden=true\n");
    EXPECT_FALSE(LaunchAtLoginManager(autostart, "/usr/bin/wumpets").isEnabled());

    // Someone else's file under the name: not enabled, and turning it off leaves it be.
    const QByteArray foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/something-else\n";
    writeFile(path, foreign);
    LaunchAtLoginManager other(autostart, "/usr/bin/wumpets");
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(other.setLaunchAtLogin(false));
    EXPECT_EQ(readFile(path), foreign);
}

TEST(LaunchAtLogin, AFolderThatCannotBeWrittenIsAFailureThatSnapsBack)
{
    QTemporaryDir config;
    // A plain file where the autostart folder should be.
    writeFile(config.filePath("autostart"), "x");
    LaunchAtLoginManager manager(config.filePath("autostart"), "/usr/bin/wumpets");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(manager.setLaunchAtLogin(true));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("LaunchAtLoginManager: Failed to enable launch at login: "), std::string::npos) << output;
    EXPECT_FALSE(manager.isEnabled());
}
