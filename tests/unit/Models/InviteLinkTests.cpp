/*
 * Checks that an invite link is built from the upper-cased room code. It also checks that a room
 * code is taken from command-line arguments or a join link only when the whole value is one valid
 * four-character code. Each case gives the arguments, the code expected and whether a problem text
 * is expected.
 */
#include "Multiplayer/InviteLink.h"

#include <gtest/gtest.h>

TEST(InviteLink, OnlyRoomCodesAreTakenFromArgumentsAndLinks)
{
    EXPECT_EQ(InviteLink::link("k7qx"), "wumpets://join/K7QX");
    // Any rejected input yields no code and a non-empty problem. The link's scheme and path match
    // in any letter case, and percent escapes are decoded before the code is checked.
    const struct {
        QStringList arguments;
        const char* code; // "" when none is taken
        bool problem;
    } cases[] = {
        {{}, "", false},
        {{"--join", "k7qx"}, "K7QX", false},
        {{"--join=AB23"}, "AB23", false},
        {{"wumpets://join/k7qx"}, "K7QX", false},
        {{"WUMPETS://JOIN/K7QX"}, "K7QX", false},
        {{"wumpets:join/K7QX"}, "K7QX", false},
        {{"--join"}, "", true},
        {{"--join", "ABCDE"}, "", true}, // five characters
        {{"--join", "AB1O"}, "", true}, // 1 and O are not in the alphabet
        {{"--join", "AB C"}, "", true},
        {{"wumpets://join/K7QX/more"}, "", true},
        {{"wumpets://leave/K7QX"}, "", true},
        {{"wumpets://join/K7QX?x=1"}, "", true},
        {{"wumpets://join/%4B7QX"}, "K7QX", false}, // escapes are read before the check
        {{"wumpets://join/K7Q%0A"}, "", true},
        {{"--join", QString(10000, 'A')}, "", true},
    };
    for (const auto& c : cases) {
        const InviteLink::Request request = InviteLink::fromArguments(c.arguments);
        // The failure message shows only the first 40 characters of the arguments, keeping the
        // 10000-character case readable.
        EXPECT_EQ(request.code.value_or(QString()), c.code) << c.arguments.join(' ').left(40).toStdString();
        EXPECT_EQ(!request.problem.isEmpty(), c.problem) << c.arguments.join(' ').left(40).toStdString();
    }
}
