#pragma once

#include "Platform/Realtime/PresenceChange.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

// A channel's presence as the service last described it: each member's metas by key and phx_ref.
// A full state replaces it (whoever is missing leaves); a diff adds and removes. Each returns the
// change the members see.
class PresenceTable {
public:
    PresenceChange applyState(const QJsonObject& state);
    PresenceChange applyDiff(const QJsonObject& joins, const QJsonObject& leaves);
    // How many metas it holds.
    qsizetype size() const;

private:
    QHash<QString, QHash<QString, QJsonObject>> m_presence;
};
