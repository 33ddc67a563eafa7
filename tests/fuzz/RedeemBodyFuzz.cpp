// A redeem request body against a real SQLite database: a code is read only from {"code": text},
// and no text redeems a code that does not exist.
#include "BackendDatabase.h"
#include "FuzzMain.h"
#include "RedeemFunction.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    static QTemporaryDir folder;
    static BackendDatabase database(folder.filePath("backend.sqlite3"));
    const std::optional<QString> code = RedeemFunction::codeIn(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (code) {
        int tier = 0;
        FUZZ_CHECK(database.redeem(*code, &tier) == BackendDatabase::Redemption::notFound);
    }
    return 0;
}
