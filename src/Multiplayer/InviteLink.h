#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Room invitations that travel outside the application: "wumpets://join/CODE" (opened from a
// browser or a chat) and "wumpets --join CODE" (from a shell). A code is accepted only when it is
// a room code as the application makes them, so nothing else ever reaches the network.
namespace InviteLink {
inline const QString scheme = QStringLiteral("wumpets");

// The link that invites to this room.
QString link(const QString& code);
// Four characters of the room code alphabet, in either case.
bool isRoomCode(const QString& code);

struct Request {
    std::optional<QString> code; // upper-cased, when the arguments invite to a valid room
    QString problem; // why an invitation was not taken; empty when there was none
};
// Reads the program's arguments (without the program's own name).
Request fromArguments(const QStringList& arguments);
}
