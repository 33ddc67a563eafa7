// What the backend and room peers send the client: catalogue rows and presence entries decode or
// are refused with a DecodingError, and a tap broadcast decodes or is nothing, never a crash; a
// tap read back from what it writes is the same tap.
#include "FuzzMain.h"
#include "Models/CloudSkin.h"
#include "Models/PlayerPresence.h"
#include "Models/TapBroadcast.h"
#include "Platform/DecodingError.h"
#include "Platform/JsonReader.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QJsonValue value = JsonReader::parse(bytes);
        const QJsonArray rows = value.isArray() ? value.toArray() : QJsonArray{value};
        for (const QJsonValue& row : rows) {
            try {
                const CloudSkin skin = CloudSkin::fromJson(row);
                skin.remoteURLs();
            } catch (const DecodingError&) {
            }
            try {
                PlayerPresence::fromJson(row);
            } catch (const DecodingError&) {
            }
            if (const std::optional<TapBroadcast> tap = TapBroadcast::fromPayload(row.toObject()))
                FUZZ_CHECK(TapBroadcast::fromPayload(tap->toJson()) == tap);
        }
    } catch (const DecodingError&) {
    }
    return 0;
}
