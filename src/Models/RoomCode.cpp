/*
 * Builds random room codes, and maps a code in any letter case to its channel name.
 */
#include "Models/RoomCode.h"

#include "Platform/Random.h"

namespace RoomCode {

QString generate(Random& random)
{
    QString code;
    for (int i = 0; i < length; ++i)
        code += QLatin1Char(alphabet[random.bounded(sizeof alphabet - 1)]);
    return code;
}

QString channelName(const QString& code)
{
    return QStringLiteral("room:") + code.toUpper();
}

}
