// The computer in a seat of the game played here: it plays a side of the match on the screen
// through the same controls seam as that side's person.
#pragma once

#include "match/computer_player.h"

// From the next tick on, player p is played by the computer at this level (through the controls
// seam, by the same press rules as a person), or, with ComputerLevel::Off, by its own keys again.
void play_by_computer(int p, ComputerLevel level);
// The level that plays player p; Off while a person does.
ComputerLevel computer_level(int p);

// The controls source of a computer player in the game: what it holds in this tick of the match
// on the screen. The match calls it once per tick.
PlayerControls computer_controls(int p);
