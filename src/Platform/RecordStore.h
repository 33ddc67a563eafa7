#pragma once

#include "Platform/DecodingError.h"
#include "Platform/JsonReader.h"
#include "Platform/JsonWriter.h"
#include "Platform/Preferences.h"

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <optional>

// Records kept as UTF-8 JSON data values in the preferences store. A value that is present but
// does not decode (or was stored as another kind) counts as absent, but its bytes are first kept
// under the key with the suffix ".unreadable-<UTC time>" (with one line printed), so that
// replacing the record never destroys progress, however often it happens.
class RecordStore {
public:
    explicit RecordStore(Preferences& preferences)
        : m_preferences(preferences)
    {
    }

    Preferences& preferences() const { return m_preferences; }

    // A record type T has static T fromJson(const QJsonValue&) and void write(JsonWriter&) const.
    template<typename T> std::optional<T> load(const QString& key)
    {
        return decodeStored<T>(key, [](const QJsonValue& value) { return T::fromJson(value); });
    }

    template<typename T> std::optional<QList<T>> loadList(const QString& key)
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

    // False when the store could not write it now (it keeps the record and writes it later).
    template<typename T> bool save(const QString& key, const T& record) { return m_preferences.setData(key, encode(record)); }

    template<typename T> bool saveList(const QString& key, const QList<T>& records) { return m_preferences.setData(key, encode(records)); }

    // The compact JSON of a record (void write(JsonWriter&) const) or of a list of records.
    template<typename T> static QByteArray encode(const T& record)
    {
        JsonWriter json;
        record.write(json);
        return json.bytes();
    }

    template<typename T> static QByteArray encode(const QList<T>& records)
    {
        JsonWriter json;
        json.beginArray();
        for (const T& record : records)
            record.write(json);
        json.endArray();
        return json.bytes();
    }

    void remove(const QString& key) { m_preferences.remove(key); }

    // Where an unreadable record under key was kept during this run, if one was.
    std::optional<QString> keptAside(const QString& key) const
    {
        const auto found = m_keptAside.constFind(key);
        return found == m_keptAside.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }

private:
    template<typename T, typename Decode> std::optional<T> decodeStored(const QString& key, Decode decode)
    {
        const std::optional<Preferences::StoredValue> stored = m_preferences.stored(key);
        if (!stored)
            return std::nullopt;
        if (stored->kind != QLatin1String("data")) {
            keepUnreadable(key, stored->bytes, QStringLiteral("stored as %1, not as data").arg(stored->kind));
            return std::nullopt;
        }
        try {
            return decode(JsonReader::parse(stored->bytes));
        } catch (const DecodingError& error) {
            keepUnreadable(key, stored->bytes, error.description());
            return std::nullopt;
        }
    }

    void keepUnreadable(const QString& key, const QByteArray& bytes, const QString& reason);

    Preferences& m_preferences;
    QHash<QString, QString> m_keptAside; // key -> the key its unreadable bytes went to
};
