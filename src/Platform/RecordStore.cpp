#include "Platform/RecordStore.h"

#include "Platform/Log.h"

#include <QDateTime>

void RecordStore::keepUnreadable(const QString& key, const QByteArray& bytes, const QString& reason)
{
    // A time in the name keeps every copy, should the same record be unreadable again later.
    const QString stem = key + QStringLiteral(".unreadable-") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString asideKey = stem;
    for (int n = 2; m_preferences.contains(asideKey); ++n)
        asideKey = stem + QLatin1Char('-') + QString::number(n);
    m_preferences.setData(asideKey, bytes);
    m_keptAside.insert(key, asideKey);
    Log::line(QStringLiteral("The stored \"%1\" could not be read (%2); its bytes were kept under \"%3\".").arg(key, reason, asideKey));
}
