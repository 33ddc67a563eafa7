#pragma once

#include <QString>

// A notification on the desktop (org.freedesktop.Notifications), sent without waiting for an
// answer; without a notification service it is silently not shown.
namespace DesktopNotification {
void show(const QString& summary, const QString& body);
// Servers may read a body as markup (links, images): text, such as a server's words, is sent
// with <, > and & escaped so that it stays text.
QString markupEscaped(const QString& text);
}
