#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>

// The process-wide notification centre: named notifications with a user-info map, delivered
// synchronously to every observer of that name on the posting thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Observer = std::function<void(const QVariantMap& userInfo)>;

    void post(const QString& name, const QVariantMap& userInfo = {});
    // Calls the observer for each notification of that name while context lives.
    QMetaObject::Connection observe(const QString& name, QObject* context, Observer observer);

Q_SIGNALS:
    void posted(const QString& name, const QVariantMap& userInfo);
};
