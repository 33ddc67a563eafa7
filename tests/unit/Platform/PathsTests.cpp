#include "Platform/Paths.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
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
