#pragma once

#include "Platform/DecodingError.h"
#include "Platform/JsonReader.h"
#include "Platform/JsonWriter.h"
#include "Platform/Preferences.h"

#include <QJsonArray>
#include <QList>
#include <optional>

// Records kept as UTF-8 JSON data values in the preferences store. A value that is present but
// does not decode counts as absent, but its bytes are first kept under the key with the suffix
// ".unreadable" (with one line printed), so that replacing the record never destroys progress.
class RecordStore {
public:
    explicit RecordStore(Preferences& preferences)
        : m_preferences(preferences)
    {
    }

    Preferences& preferences() const { return m_preferences; }

    // A record type T has static T fromJson(const QJsonValue&) and void write(JsonWriter&) const.
    template <typename T>
    std::optional<T> load(const QString& key)
    {
        return decodeStored<T>(key, [](const QJsonValue& value) { return T::fromJson(value); });
    }

    template <typename T>
    std::optional<QList<T>> loadList(const QString& key)
    {
        return decodeStored<QList<T>>(key, [](const QJsonValue& value) {
            const QJsonArray array = JsonReader::asArray(value, {});
            QList<T> list;
            list.reserve(array.size());
            for (const QJsonValue& element : array)
                list.append(T::fromJson(element));
            return list;
        });
    }

    template <typename T>
    void save(const QString& key, const T& record)
    {
        m_preferences.setData(key, encode(record));
    }

    template <typename T>
    void saveList(const QString& key, const QList<T>& records)
    {
        m_preferences.setData(key, encode(records));
    }

    // The compact JSON of a record (void write(JsonWriter&) const) or of a list of records.
    template <typename T>
    static QByteArray encode(const T& record)
    {
        JsonWriter json;
        record.write(json);
        return json.bytes();
    }

    template <typename T>
    static QByteArray encode(const QList<T>& records)
    {
        JsonWriter json;
        json.beginArray();
        for (const T& record : records)
            record.write(json);
        json.endArray();
        return json.bytes();
    }

    void remove(const QString& key) { m_preferences.remove(key); }

private:
    template <typename T, typename Decode>
    std::optional<T> decodeStored(const QString& key, Decode decode)
    {
        const std::optional<QByteArray> bytes = m_preferences.data(key);
        if (!bytes)
            return std::nullopt;
        try {
            return decode(JsonReader::parse(*bytes));
        } catch (const DecodingError& error) {
            keepUnreadable(key, *bytes, error.description());
            return std::nullopt;
        }
    }

    void keepUnreadable(const QString& key, const QByteArray& bytes, const QString& reason);

    Preferences& m_preferences;
};
