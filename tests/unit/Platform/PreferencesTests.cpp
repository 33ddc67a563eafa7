#include "Platform/Error.h"
#include "Platform/Preferences.h"
#include "TempStore.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

// The files beside the store whose names say they were moved aside.
QStringList movedAside(const QString& dir)
{
    return QDir(dir).entryList({QStringLiteral("preferences.sqlite3.unreadable-*")}, QDir::Files);
}

// What any script sees with plain SQL, outside our own code.
QString rowAsText(const QString& path, const char* key)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT kind, CAST(value AS TEXT) FROM preferences WHERE key = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
    QString row;
    if (sqlite3_step(statement) == SQLITE_ROW)
        row = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + QLatin1Char('=')
            + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return row;
}

}

TEST(Preferences, TypedValuesSurviveReopeningAndKeepTheirKind)
{
    TempStore store;
    Preferences& prefs = store.preferences();
    ASSERT_TRUE(prefs.setData("record", QByteArray("{\"a\":1}")));
    ASSERT_TRUE(prefs.setData("empty", QByteArray()));
    ASSERT_TRUE(prefs.setString("selectedSkin", QStringLiteral("café")));
    ASSERT_TRUE(prefs.setNumber("windowSize", 150.5));
    ASSERT_TRUE(prefs.setBool("flag", true));

    Preferences& again = store.reopen();
    EXPECT_EQ(again.data("record"), QByteArray("{\"a\":1}"));
    EXPECT_EQ(again.data("empty"), QByteArray(""));
    EXPECT_EQ(again.string("selectedSkin"), QStringLiteral("café"));
    EXPECT_EQ(again.number("windowSize"), 150.5);
    EXPECT_EQ(again.boolean("flag"), true);

    // A value of another kind reads as absent, like a missing key.
    EXPECT_FALSE(again.string("record"));
    EXPECT_FALSE(again.data("selectedSkin"));
    EXPECT_FALSE(again.number("flag"));
    EXPECT_FALSE(again.boolean("windowSize"));
    EXPECT_FALSE(again.data("missing"));
    EXPECT_TRUE(again.contains("flag"));
    EXPECT_FALSE(again.contains("missing"));

    EXPECT_EQ(rowAsText(store.path(), "record"), "data={\"a\":1}");
    EXPECT_EQ(rowAsText(store.path(), "selectedSkin"), "text=café");
    EXPECT_EQ(rowAsText(store.path(), "flag"), "bool=1");
}

TEST(Preferences, OverwritingChangesKindAndRemoveDeletes)
{
    TempStore store;
    Preferences& prefs = store.preferences();
    prefs.setString("k", "text");
    prefs.setNumber("k", 3);
    EXPECT_FALSE(prefs.string("k"));
    EXPECT_EQ(prefs.number("k"), 3.0);
    EXPECT_TRUE(prefs.remove("k"));
    EXPECT_FALSE(prefs.contains("k"));
    EXPECT_TRUE(prefs.remove("never-there"));
}

TEST(Preferences, UsesWriteAheadLogging)
{
    TempStore store;
    store.preferences().setBool("x", true);
    sqlite3* db = nullptr;
    sqlite3_open_v2(store.path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST(Preferences, ABatchIsOneTransactionCommittedByTheOutermostBatch)
{
    TempStore store;
    Preferences& preferences = store.preferences();
    {
        const Preferences::Batch outer(preferences);
        EXPECT_TRUE(preferences.setNumber("a", 1));
        {
            const Preferences::Batch inner(preferences);
            preferences.setNumber("b", 2);
        }
        // Another process sees nothing of it yet: a kill here would lose both or neither.
        EXPECT_TRUE(store.valuesUnder(QStringLiteral("")).isEmpty());
        preferences.setNumber("c", 3);
    }
    EXPECT_EQ(rowAsText(store.path(), "a"), QStringLiteral("number=1.0"));
    EXPECT_EQ(rowAsText(store.path(), "c"), QStringLiteral("number=3.0"));
    // Plain writes after it commit one by one again.
    preferences.setBool("d", true);
    EXPECT_EQ(rowAsText(store.path(), "d"), QStringLiteral("bool=1"));
}

TEST(Preferences, TheLogIsCheckpointedOffTheWritingThread)
{
    TempStore store;
    Preferences& preferences = store.preferences();
    const QByteArray value(4096, 'v');
    // About 1,200 pages of log: past the point where a checkpoint is due.
    for (int i = 0; i < 1200; ++i)
        preferences.setData(QStringLiteral("k%1").arg(i), value);
    for (int wait = 0; wait < 500 && preferences.checkpointsCompleted() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(preferences.checkpointsCompleted(), 0);
    // The records are in the database file itself, not only in its log. The first checkpoint is due
    // at 1,000 pages of log, but how many of them it moves depends on where the writer was when it
    // ran; past 1 MiB (a fresh file is a few pages) is records moved by a checkpoint.
    EXPECT_GT(QFileInfo(store.path()).size(), 1024 * 1024);
    EXPECT_EQ(store.reopen().data(QStringLiteral("k1199")), value);
}

TEST(Preferences, AFileThatIsNotADatabaseIsMovedAsideAndAFreshStoreStarts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.sqlite3");
    const QByteArray garbage("this is not a database, but somebody's bytes\n");
    writeFile(path, garbage);

    testing::internal::CaptureStdout();
    Preferences prefs(path);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_TRUE(prefs.setString("after", "works"));
    EXPECT_EQ(prefs.string("after"), QStringLiteral("works"));
    const QStringList aside = movedAside(dir.path());
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(dir.filePath(aside[0])), garbage);
    EXPECT_NE(output.find("moved aside"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);
}

TEST(Preferences, ADamagedDatabaseIsMovedAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.sqlite3");
    {
        Preferences prefs(path);
        for (int i = 0; i < 400; ++i)
            prefs.setString(QStringLiteral("key%1").arg(i), QString(200, QLatin1Char('x')));
    }
    // Fold the log into the file so that every row lives in the main file.
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    QByteArray bytes = readFile(path);
    ASSERT_GT(bytes.size(), 8 * 4096);
    // Scribble over the interior of a few table pages, keeping the header valid.
    for (int page = 2; page < 6; ++page)
        for (int i = 0; i < 64; ++i)
            bytes[page * 4096 + 8 + i] = char(0xA5);
    writeFile(path, bytes);

    testing::internal::CaptureStdout();
    Preferences reopened(path);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(reopened.contains("key1"));
    EXPECT_TRUE(reopened.setBool("fresh", true));
    EXPECT_EQ(movedAside(dir.path()).size(), 1);
    EXPECT_NE(output.find("could not be read"), std::string::npos) << output;
}

TEST(Preferences, AFolderThatCannotBeCreatedIsAClearErrorAtOpen)
{
    QTemporaryDir dir;
    // A plain file where the folder should be: not even root can create a folder inside it.
    writeFile(dir.filePath("blocker"), "x");
    const QString path = dir.filePath("blocker/Wumpets/preferences.sqlite3");
    try {
        Preferences prefs(path);
        FAIL() << "opening should have failed";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains(dir.filePath("blocker/Wumpets"))) << error.what();
    }
}

TEST(Preferences, TheFolderAndTheFilesAreTheUsersAlone)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Wumpets");
    const QString path = folder + "/preferences.sqlite3";
    const auto mode = [](const QString& file) {
        struct stat info { };
        ::stat(QFile::encodeName(file).constData(), &info);
        return info.st_mode & 0777;
    };
    {
        Preferences fresh(path);
        ASSERT_TRUE(fresh.setBool("written", true));
        EXPECT_EQ(mode(folder), 0700u);
        for (const QString& file : {path, path + "-wal", path + "-shm"})
            EXPECT_EQ(mode(file), 0600u) << file.toStdString();
    }
    // A store made by an older version with open modes is narrowed at the next start.
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    Preferences reopened(path);
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(path), 0600u);
    EXPECT_EQ(reopened.boolean("written"), true);
}

namespace {

// Every file write of this process fails as on a full disk (EFBIG past one byte) while it lives.
class FullDisk {
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full{1, m_saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

}

TEST(Preferences, WritesTheDiskRefusesAreKeptReadBackAndStoredOnceItTakesThem)
{
    TempStore store;
    Preferences& preferences = store.preferences();
    preferences.setRetryDelays({50});
    int told = 0;
    preferences.onWriteProblemChanged([&] { ++told; });
    ASSERT_TRUE(preferences.setNumber("gone", 1));
    {
        const FullDisk full;
        EXPECT_FALSE(preferences.setData("progress", "spent 3000"));
        EXPECT_FALSE(preferences.setData("progress", "spent 3000, won a skin"));
        EXPECT_FALSE(preferences.remove("gone"));
        {
            const Preferences::Batch press(preferences);
            preferences.setNumber("presses", 41);
            preferences.setNumber("presses", 42);
        }
        // The application reads what it wrote; the file does not have it yet.
        EXPECT_EQ(preferences.data("progress"), QByteArray("spent 3000, won a skin"));
        EXPECT_EQ(preferences.number("presses"), 42);
        EXPECT_FALSE(preferences.contains("gone"));
        EXPECT_TRUE(rowAsText(store.path(), "progress").isEmpty());
        ASSERT_TRUE(preferences.writeProblem());
        EXPECT_FALSE(preferences.writeProblem()->isEmpty());
        EXPECT_EQ(told, 1); // once, however many writes fail
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        QCoreApplication::processEvents(); // a retry while the disk is still full stores nothing
        EXPECT_TRUE(preferences.writeProblem());
    }
    // The disk takes writes again: the retry stores everything, and says so.
    const QDeadlineTimer deadline(5000);
    while (preferences.writeProblem() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_FALSE(preferences.writeProblem());
    EXPECT_EQ(told, 2);
    EXPECT_EQ(rowAsText(store.path(), "progress"), QStringLiteral("data=spent 3000, won a skin"));
    EXPECT_EQ(rowAsText(store.path(), "presses"), QStringLiteral("number=42.0"));
    EXPECT_TRUE(rowAsText(store.path(), "gone").isEmpty());
}

TEST(Preferences, AFailedBatchIsKeptWholeAndStoredWithTheNextWrite)
{
    TempStore store;
    Preferences& preferences = store.preferences();
    preferences.setRetryDelays({60000}); // only the next write stores it here
    preferences.failNextWrites(2);
    {
        const Preferences::Batch press(preferences);
        preferences.setNumber("keystrokes", 7);
        preferences.setNumber("points", 7);
    }
    EXPECT_TRUE(rowAsText(store.path(), "keystrokes").isEmpty());
    EXPECT_EQ(preferences.writeProblem(), QStringLiteral("database or disk is full"));
    EXPECT_FALSE(preferences.setNumber("streak", 1)); // the second failure: still nothing lost
    EXPECT_TRUE(preferences.setNumber("streak", 2));
    EXPECT_FALSE(preferences.writeProblem());
    for (const char* key : {"keystrokes", "points"})
        EXPECT_EQ(rowAsText(store.path(), key), QStringLiteral("number=7.0")) << key;
    EXPECT_EQ(rowAsText(store.path(), "streak"), QStringLiteral("number=2.0"));
}
