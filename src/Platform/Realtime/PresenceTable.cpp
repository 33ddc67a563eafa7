/*
 * Keeps a channel's presence as key to phx_ref to meta, and turns each update from the service
 * into the joins and leaves that members see. applyState replaces the whole table: it reports
 * every meta in the state as a join and every held meta missing from it as a leave. applyDiff
 * inserts the joined metas and removes the left ones. Reported entries drop the phx_ref fields
 * through entryOf, while the table keeps the metas as they arrived.
 */
#include "Platform/Realtime/PresenceTable.h"

#include <QJsonArray>

namespace {

// A presence meta as the member tracked it, with where the service keeps it.
PresenceChange::Entry entryOf(const QString& key, const QString& ref, QJsonObject meta)
{
    // take removes phx_ref_prev and yields an empty string when it is absent.
    const QString previousRef = meta.take(QStringLiteral("phx_ref_prev")).toString();
    meta.remove(QStringLiteral("phx_ref"));
    return {key, ref, previousRef, meta};
}

// {key: {"metas": [meta...]}} -> (key, phx_ref, meta) for each meta.
template<typename Visit> void forEachMeta(const QJsonObject& entries, Visit visit)
{
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // A value that is not an object, or has no metas array, yields no metas; a meta without
        // phx_ref is visited under an empty ref.
        const QJsonArray metas = it.value().toObject().value(QStringLiteral("metas")).toArray();
        for (const QJsonValue& meta : metas) {
            const QJsonObject object = meta.toObject();
            visit(it.key(), object.value(QStringLiteral("phx_ref")).toString(), object);
        }
    }
}

}

PresenceChange PresenceTable::applyState(const QJsonObject& state)
{
    // The whole state joins; whoever vanished while we were away leaves.
    QHash<QString, QHash<QString, QJsonObject>> fresh;
    PresenceChange change;
    forEachMeta(state, [&](const QString& key, const QString& ref, const QJsonObject& meta) {
        fresh[key].insert(ref, meta);
        change.joins.append(entryOf(key, ref, meta));
    });
    // For example, if the table holds A with refs r1 and r2 and the state lists only A/r1, r1 is
    // reported as joined again and r2 as left.
    for (auto key = m_presence.begin(); key != m_presence.end(); ++key) {
        for (auto meta = key->begin(); meta != key->end(); ++meta) {
            if (!fresh.value(key.key()).contains(meta.key()))
                change.leaves.append(entryOf(key.key(), meta.key(), meta.value()));
        }
    }
    m_presence = fresh;
    return change;
}

PresenceChange PresenceTable::applyDiff(const QJsonObject& joins, const QJsonObject& leaves)
{
    PresenceChange change;
    forEachMeta(joins, [&](const QString& key, const QString& ref, const QJsonObject& meta) {
        m_presence[key].insert(ref, meta);
        change.joins.append(entryOf(key, ref, meta));
    });
    forEachMeta(leaves, [&](const QString& key, const QString& ref, const QJsonObject& meta) {
        auto entry = m_presence.find(key);
        if (entry != m_presence.end()) {
            // A leave is reported even when its key or ref is unknown here; a key left with no
            // metas is erased, so size counts no empty entries.
            entry->remove(ref);
            if (entry->isEmpty())
                m_presence.erase(entry);
        }
        change.leaves.append(entryOf(key, ref, meta));
    });
    return change;
}

qsizetype PresenceTable::size() const
{
    qsizetype metas = 0;
    for (const auto& key : m_presence)
        metas += key.size();
    return metas;
}
