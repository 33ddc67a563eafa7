#include "Platform/OnboardingLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(OnboardingLog, AppendsTimedLinesToAPrivateFileAndNeverFollowsALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wumpets_onboarding.log");
    testing::internal::CaptureStdout();
    OnboardingLog::write("[Onboarding] Equipping skin: neon_cat (id: abc)", path);
    OnboardingLog::write("[Onboarding] Complete! Calling onComplete()", path);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[Onboarding] Equipping skin: neon_cat (id: abc)\n"), std::string::npos);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the end
    EXPECT_TRUE(QRegularExpression(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] \[Onboarding\] Equipping skin: neon_cat \(id: abc\)$)")
                    .match(QString::fromUtf8(lines[0]))
                    .hasMatch())
        << lines[0].toStdString();
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A link planted under the name is not followed: the file it points at stays as it was.
    const QString target = dir.filePath("precious");
    QFile precious(target);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("keep me");
    precious.close();
    const QString planted = dir.filePath("planted.log");
    ASSERT_TRUE(QFile::link(target, planted));
    testing::internal::CaptureStdout();
    OnboardingLog::write("[Onboarding] Starting skin download task...", planted);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "keep me");

    // Another user's file under the name is left alone.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    const QString theirs = dir.filePath("theirs.log");
    QFile other(theirs);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    testing::internal::CaptureStdout();
    OnboardingLog::write("[Onboarding] Downloading skin files...", theirs);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(QFileInfo(theirs).size(), 0);
}
