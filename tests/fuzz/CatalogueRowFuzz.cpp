// What the backend and room peers send the client: catalogue rows and presence entries decode or
// are refused with a DecodingError, never a crash.
#include "FuzzMain.h"
#include "Models/CloudSkin.h"
#include "Models/PlayerPresence.h"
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
        }
    } catch (const DecodingError&) {
    }
    return 0;
}
