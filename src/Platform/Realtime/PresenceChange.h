#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// One presence change of a channel: the presence metas that joined and that left. Each is the
// state as the member tracked it (the service's phx_ref fields removed), under the presence key
// and ref the service gave it; an update names the ref it replaces.
struct PresenceChange {
    struct Entry {
        QString key;
        QString ref;
        QString previousRef; // phx_ref_prev: empty unless the meta replaces another
        QJsonObject state;
    };
    QList<Entry> joins;
    QList<Entry> leaves;
};
