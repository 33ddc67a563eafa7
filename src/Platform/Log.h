#pragma once

#include <QString>
#include <QStringList>

// The program's diagnostic lines: plain text on standard output, flushed at once so that
// a line is never lost when the process ends abruptly. Control characters are written as escapes
// (\n, \u001b ...), so text from outside (a URL, a peer's name) can never start a line of its own
// or drive the terminal.
namespace Log {
void line(const QString& text);
QString escaped(const QString& text);
// ["a", "b"]: items as they are, each in double quotes.
QString quotedList(const QStringList& items);
}
