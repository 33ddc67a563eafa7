// A downloaded skin frame: kept only when it is a PNG of at most maxSide a side, else refused
// with an error, and nothing is left behind.
#include "Character/CloudSkinError.h"
#include "Character/SkinFrameFile.h"
#include "FuzzMain.h"
#include "Platform/Error.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    static QTemporaryDir folder;
    const QString path = folder.filePath("idle.png");
    QFile::remove(path);
    HttpAccess::Response response{200, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), std::nullopt};
    try {
        SkinFrameFile::save(response, path, SkinFrame::idle);
        const QImage kept(path);
        FUZZ_CHECK(!kept.isNull() && kept.width() <= SkinFrameFile::maxSide && kept.height() <= SkinFrameFile::maxSide);
    } catch (const CloudSkinError&) {
        FUZZ_CHECK(!QFile::exists(path));
    } catch (const Error&) {
        FUZZ_CHECK(!QFile::exists(path));
    }
    return 0;
}
