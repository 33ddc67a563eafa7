// config.json as a user or a package may leave it: any bytes give a configuration (the defaults
// where the file says nothing usable), never a crash.
#include "FuzzMain.h"
#include "Platform/AppConfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    static QTemporaryDir folder;
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr; // the warning lines
    (void)quiet;
    const QString path = folder.filePath("config.json");
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    const AppConfig config = AppConfig::load(path);
    FUZZ_CHECK(!config.backendURL.isEmpty());
    config.backendDescription();
    return 0;
}
