// Join with a code: the six characters of the room code the host's menu shows, typed or chosen
// with a pad; small letters are taken as capitals, and a code too short is not handed in.
#pragma once

#include "net/room_code.h"
#include "screens/text_field.h"
#include "shell/screen.h"

// The code as it stands: kept when the screen comes back after a join that failed.
extern TextField code_entry_field;
// Once the screen is done: whether a code was handed in (false when it went back), and which.
extern bool code_entry_chosen;
extern RoomCode code_entry_code;

extern const Screen code_entry_screen;
