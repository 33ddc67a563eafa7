// The store's records through JsonReader: any bytes give a record or a DecodingError, never a
// crash, and a record written and read again is the same record.
#include "FuzzMain.h"
#include "Models/DailyStats.h"
#include "Models/PlayerState.h"
#include "Models/PlayerWallet.h"
#include "Platform/DecodingError.h"
#include "Platform/JsonReader.h"

namespace {

template <typename Record>
void roundTrip(const QJsonValue& value)
{
    try {
        const Record record = Record::fromJson(value);
        JsonWriter json;
        record.write(json);
        FUZZ_CHECK(Record::fromJson(JsonReader::parse(json.bytes())) == record);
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
        return 0;
    }
    roundTrip<PlayerState>(value);
    roundTrip<PlayerWallet>(value);
    roundTrip<DailyStats>(value);
    return 0;
}
