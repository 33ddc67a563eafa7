/*
 * Turns room codes into invitation links and reads invitations from the program's arguments.
 * fromArguments scans the arguments in order and returns at the first invitation form it finds, so
 * any later arguments are never looked at. Every code it reads passes through checked, which
 * either upper-cases the code or gives the reason it was refused.
 */
#include "Multiplayer/InviteLink.h"

#include "Models/RoomCode.h"

#include <QUrl>

namespace InviteLink {

QString link(const QString& code)
{
    return scheme + QStringLiteral("://join/") + code.toUpper();
}

bool isRoomCode(const QString& code)
{
    if (code.size() != RoomCode::length)
        return false;
    const QLatin1StringView alphabet(RoomCode::alphabet);
    // Each character is upper-cased before the lookup, so "abcd" passes exactly when "ABCD" does.
    return std::all_of(code.begin(), code.end(), [&](QChar c) { return alphabet.contains(c.toUpper()); });
}

namespace {

    Request checked(const QString& code)
    {
        if (!isRoomCode(code))
            return {std::nullopt, QStringLiteral("not a room code (four of %1)").arg(QLatin1String(RoomCode::alphabet))};
        return {code.toUpper(), {}};
    }

}

Request fromArguments(const QStringList& arguments)
{
    // When no argument is an invitation, the result is an empty Request: no code and no problem.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--join"))
            return i + 1 < arguments.size() ? checked(arguments[i + 1]) : Request{std::nullopt, QStringLiteral("--join needs a room code")};
        if (argument.startsWith(QLatin1String("--join=")))
            return checked(argument.mid(7));
        if (argument.startsWith(scheme + QLatin1Char(':'), Qt::CaseInsensitive)) {
            const QUrl url(argument, QUrl::StrictMode);
            const QStringList path = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
            // wumpets://join/CODE puts "join" in the host; wumpets:join/CODE in the path.
            const QStringList parts = url.host().isEmpty() ? path : QStringList{url.host()} + path;
            if (!url.isValid() || parts.size() != 2 || parts[0].compare(QLatin1String("join"), Qt::CaseInsensitive) != 0 || url.hasQuery()
                || url.hasFragment())
                return {std::nullopt, QStringLiteral("not an invite link")};
            return checked(parts[1]);
        }
    }
    return {};
}

}
