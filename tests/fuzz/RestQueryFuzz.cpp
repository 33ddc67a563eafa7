// A REST query string against a real SQLite catalogue: read or refused with an error answer, and
// what is read runs as a query with bound values, whatever the text (no filter changes the SQL).
#include "BackendDatabase.h"
#include "FuzzMain.h"
#include "RestApi.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    static QTemporaryDir folder;
    static BackendDatabase database(folder.filePath("backend.sqlite3"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto read = RestApi::readQuery(QUrlQuery(text));
    if (const auto* query = std::get_if<RestApi::Query>(&read)) {
        FUZZ_CHECK(query->equalities.size() <= RestApi::maxFilters);
        // The catalogue is empty: whatever the filters say, nothing matches.
        FUZZ_CHECK(database.selectSkins(query->equalities, "http://127.0.0.1").isEmpty());
    }
    return 0;
}
