/*
 * Checks how Paths builds per-user folders from the XDG variables, and how makePrivateFolder
 * treats folders. Absolute values are used with "Wumpets" appended, and empty or relative values
 * fall back to folders under the home path. makePrivateFolder must leave a folder at mode 0700,
 * and it must throw Error for a symlink or for a folder owned by another user. ScopedEnv changes
 * each variable for one test only and puts back the earlier value, or its absence, in its
 * destructor.
 */
#include "Platform/Paths.h"

#include "Platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
public:
    // The earlier state is captured before qputenv overwrites it, because the destructor needs it.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // qgetenv returns an empty array both for an unset variable and for one set to "", so
        // m_had is what tells them apart when restoring.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

}

TEST(Paths, HonoursAbsoluteXdgVariables)
{
    ScopedEnv data("XDG_DATA_HOME", "/tmp/profile-b/data");
    // The trailing slash here still gives "cache/Wumpets" below, with no doubled separator.
    ScopedEnv cache("XDG_CACHE_HOME", "/tmp/profile-b/cache/");
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/profile-b/config");
    EXPECT_EQ(Paths::dataDir(), "/tmp/profile-b/data/Wumpets");
    EXPECT_EQ(Paths::cacheDir(), "/tmp/profile-b/cache/Wumpets");
    EXPECT_EQ(Paths::configDir(), "/tmp/profile-b/config/Wumpets");
    EXPECT_EQ(Paths::preferencesFile(), "/tmp/profile-b/data/Wumpets/preferences.sqlite3");
}

TEST(Paths, IgnoresEmptyOrRelativeXdgVariables)
{
    ScopedEnv empty("XDG_DATA_HOME", "");
    ScopedEnv relative("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(Paths::dataDir(), QDir::homePath() + "/.local/share/Wumpets");
    EXPECT_EQ(Paths::cacheDir(), QDir::homePath() + "/.cache/Wumpets");
}

TEST(Paths, APrivateFolderIsOursAloneOrRefused)
{
    QTemporaryDir dir;
    const auto mode = [](const QString& path) {
        // lstat reads the entry itself, so a symlink would report its own mode rather than its
        // target's.
        struct stat info { };
        ::lstat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    };
    const QString fresh = dir.filePath("fresh");
    Paths::makePrivateFolder(fresh);
    EXPECT_EQ(mode(fresh), 0700u);

    const QString open = dir.filePath("open");
    QDir().mkdir(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    Paths::makePrivateFolder(open);
    EXPECT_EQ(mode(open), 0700u);

    const QString link = dir.filePath("link");
    QFile::link(fresh, link);
    // The link points at a folder that is already 0700, so the refusal comes from the entry being
    // a link, not from its mode.
    EXPECT_THROW(Paths::makePrivateFolder(link), Error);

    // Someone else's folder can only be staged by root, who can hand it to another user.
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    const QString taken = dir.filePath("taken");
    QDir().mkdir(taken);
    // ASSERT ends the test if chown fails, since the check below needs a folder that really has
    // another owner.
    ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
    try {
        Paths::makePrivateFolder(taken);
        FAIL() << "another user's folder was accepted";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains("belongs to another user")) << error.what();
    }
}
