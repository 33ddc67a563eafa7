#pragma once

#include "Platform/RecordStore.h"

// A record as the JSON value that the store holds for it.
template<typename T> QJsonValue toJson(const T& record)
{
    return JsonReader::parse(RecordStore::encode(record));
}
