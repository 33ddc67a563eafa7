#include "Platform/RecordStore.h"

#include "Platform/Log.h"


void RecordStore::keepUnreadable(const QString& key, const QByteArray& bytes, const QString& reason)
{
    const QString asideKey = key + QStringLiteral(".unreadable");
    m_preferences.setData(asideKey, bytes);
    Log::line(QStringLiteral("The stored \"%1\" could not be read (%2); its bytes were kept under \"%3\".")
                  .arg(key, reason, asideKey));
}
