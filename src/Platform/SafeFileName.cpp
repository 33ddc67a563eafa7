/*
 * Checks that a name is one plain path component, throwing a readable Error when it is not.
 */
#include "Platform/SafeFileName.h"

#include "Platform/Error.h"

namespace SafeFileName {

bool isSafe(const QString& name)
{
    // "." and ".." are rejected by the leading-dot rule.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

void require(const QString& name, const QString& what)
{
    if (!isSafe(name))
        throw Error(QStringLiteral("Refused %1 \"%2\": it is not a plain file name").arg(what, name));
}

}
