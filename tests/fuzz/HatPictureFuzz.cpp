// A remote player's hat as its address answered: a picture of at most maxSide a side comes out,
// or nothing, whatever the bytes claim.
#include "Character/HatPicture.h"
#include "FuzzMain.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    const std::optional<QImage> hat = HatPicture::read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (hat)
        FUZZ_CHECK(!hat->isNull() && hat->width() <= HatPicture::maxSide && hat->height() <= HatPicture::maxSide);
    return 0;
}
