#pragma once

// The records and formats that travel between the members of a room.
#include "Models/PlayerPresence.h"
#include "Models/RoomCode.h"
#include "Models/RoomPlayer.h"
#include "Models/WumpetsEvent.h"
