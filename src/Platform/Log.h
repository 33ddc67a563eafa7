#pragma once

#include <QString>

// The program's diagnostic lines: plain text on standard output, flushed at once so that
// a line is never lost when the process ends abruptly.
namespace Log {
void line(const QString& text);
}
