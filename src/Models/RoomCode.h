#pragma once

#include <QString>

class Random;

// Room codes: four characters from an alphabet without I, O, 0 and 1, so that none can be misread.
namespace RoomCode {
constexpr int length = 4;
inline constexpr char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

QString generate(Random& random);
// "room:" followed by the upper-cased code.
QString channelName(const QString& code);
}
