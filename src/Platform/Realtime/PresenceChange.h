#pragma once

#include <QJsonObject>
#include <QList>

// One presence change of a channel: the presence states that joined and that left, each as the
// member tracked it (the service's phx_ref fields removed).
struct PresenceChange {
    QList<QJsonObject> joins;
    QList<QJsonObject> leaves;
};
