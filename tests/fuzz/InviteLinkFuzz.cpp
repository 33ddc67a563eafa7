// Invitations from outside (a browser link, a shell's arguments, the single-instance request
// line): only a valid room code ever comes out, upper-cased.
#include "FuzzMain.h"
#include "Multiplayer/InviteLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QStringList& arguments : {QStringList{text}, text.split(QLatin1Char(' ')), text.split(QLatin1Char('\n'))}) {
        const InviteLink::Request request = InviteLink::fromArguments(arguments);
        if (request.code) {
            FUZZ_CHECK(InviteLink::isRoomCode(*request.code));
            FUZZ_CHECK(*request.code == request.code->toUpper());
        }
    }
    return 0;
}
