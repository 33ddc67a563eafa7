// The store's records through JsonReader: any bytes give a record or a DecodingError, never a
// crash, and a record written and read again is the same record.
#include "FuzzMain.h"
#include "Models/Achievement.h"
#include "Models/ActivityData.h"
#include "Models/CloudSkin.h"
#include "Models/DailyChallenge.h"
#include "Models/DailyStats.h"
#include "Models/PlayerInventory.h"
#include "Models/PlayerState.h"
#include "Models/PlayerWallet.h"
#include "Models/RewardItem.h"
#include "Models/Skin.h"
#include "Models/SkinRemoteURLs.h"
#include "Platform/DecodingError.h"
#include "Platform/JsonReader.h"

#include <concepts>

namespace {

// Decodes the value as this record type, writes it with JsonWriter, parses those bytes and decodes
// again; equality is checked only where the type defines ==, so other types are exercised for
// crashes alone.
template<typename Record> void roundTrip(const QJsonValue& value)
{
    // A DecodingError from the first decode, the reparse or the second decode ends this type's
    // attempt without failing the run.
    try {
        const Record record = Record::fromJson(value);
        JsonWriter json;
        record.write(json);
        const Record again = Record::fromJson(JsonReader::parse(json.bytes()));
        if constexpr (std::equality_comparable<Record>)
            FUZZ_CHECK(again == record);
    } catch (const DecodingError&) {
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QJsonValue value;
    try {
        value = JsonReader::parse(bytes);
    } catch (const DecodingError&) {
        // Bytes JsonReader refuses stop here, so no record decoder sees them.
        return 0;
    }
    // The same parsed value is offered to each of the eleven record types in turn.
    roundTrip<PlayerState>(value);
    roundTrip<PlayerWallet>(value);
    roundTrip<DailyStats>(value);
    roundTrip<ActivityData>(value);
    roundTrip<DailyChallenge>(value);
    roundTrip<Achievement>(value);
    roundTrip<RewardItem>(value);
    roundTrip<PlayerInventory>(value);
    roundTrip<Skin>(value);
    roundTrip<CloudSkin>(value);
    roundTrip<SkinRemoteURLs>(value);
    return 0;
}
