#include "GameFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace {

// Runs the writer until it has reported at least minimumLines presses, then kills it with
// SIGKILL and returns the last count it reported as committed.
qint64 runAndKill(const QString& storePath, int minimumLines)
{
    QProcess writer;
    writer.start(QStringLiteral(CRASH_WRITER_PATH), {storePath});
    EXPECT_TRUE(writer.waitForStarted(10000));
    QByteArray output;
    while (output.count('\n') < minimumLines && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(1000);
        output += writer.readAllStandardOutput();
    }
    // Land the kill at an unpredictable moment within the write loop.
    QThread::usleep(QRandomGenerator::global()->bounded(2000));
    writer.kill(); // SIGKILL: no handlers, no flushing, no destructors
    writer.waitForFinished(10000);
    output += writer.readAllStandardOutput();
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);

    // The last complete line is the last press known to be committed.
    output.truncate(output.lastIndexOf('\n'));
    return output.mid(output.lastIndexOf('\n') + 1).toLongLong();
}

}

class CrashSafetyTest : public GameFixture { };

TEST_F(CrashSafetyTest, KilledWhileRecordingLeavesEveryCommittedPressReadable)
{
    // Several kills in a row: each writer also proves it resumes from what the last one stored.
    const QString path = store.path();
    qint64 stored = 0;
    for (int round = 0; round < 8; ++round) {
        const qint64 reported = runAndKill(path, 150);
        ASSERT_GE(reported, stored + 150);

        testing::internal::CaptureStdout();
        store.reopen();
        launch();
        const std::string lines = testing::internal::GetCapturedStdout();
        EXPECT_EQ(lines, "") << "a record did not read back whole";

        // The kill can land after a commit but before its line was printed: one more press at most.
        stored = tracker->totalKeystrokes();
        EXPECT_TRUE(stored == reported || stored == reported + 1) << stored << " vs " << reported;
        // A press is one transaction: its points and its count are stored together or not at all.
        EXPECT_EQ(rewards->playerState().lifetimePawPoints, stored);
        tracker.reset();
        rewards.reset();
    }
}
