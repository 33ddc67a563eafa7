#include "Platform/NotificationCenter.h"

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo)
{
    Q_EMIT posted(name, userInfo);
}

QMetaObject::Connection NotificationCenter::observe(const QString& name, QObject* context, Observer observer)
{
    return connect(this, &NotificationCenter::posted, context,
        [name, observer = std::move(observer)](const QString& posted, const QVariantMap& userInfo) {
            if (posted == name)
                observer(userInfo);
        });
}
