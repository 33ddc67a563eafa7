#pragma once

#include <QString>

// Names from other players or the network become folder names only when they cannot leave their
// folder: no "/", "\", NUL, not "." or "..", no leading ".", not empty.
namespace SafeFileName {
bool isSafe(const QString& name);
// Throws Error naming what the name was for when it is not safe.
void require(const QString& name, const QString& what);
}
