// The realtime client's presence bookkeeping under whatever a service sends as presence_state and
// presence_diff: never a crash, every meta a state brings joins, and a diff whose leaves are that
// state empties the table again.
#include "FuzzMain.h"
#include "Platform/DecodingError.h"
#include "Platform/JsonReader.h"
#include "Platform/Realtime/PresenceTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QJsonValue value;
    try {
        value = JsonReader::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const DecodingError&) {
        return 0;
    }
    const QJsonObject state = value.toObject();
    PresenceTable table;
    table.applyDiff(state, {}); // something there before the state
    const PresenceChange joined = table.applyState(state);
    FUZZ_CHECK(table.size() <= joined.joins.size());
    table.applyDiff({}, state);
    FUZZ_CHECK(table.size() == 0);
    return 0;
}
