// A computer that plays one player of a match through the six controls a person holds. It sees
// what a person sees on the screen (every position, the rings of carried balls, the clock, the
// scores and the blasts left), late by its level's reaction time, and remembers what it has held
// since, as a person knows which keys their own fingers are on. It never moves anything itself
// and never draws from the random generator, so a match it plays is as repeatable as any other.
#pragma once

#include "shell/controls.h"
#include "shell/options.h"

// From the next tick on, player p is played by the computer at this level (through the controls
// seam, by the same press rules as a person), or, with ComputerLevel::Off, by its own keys again.
void play_by_computer(int p, ComputerLevel level);
// The level that plays player p; Off while a person does.
ComputerLevel computer_level(int p);

// The controls source of a computer player: what it holds in this tick. The match calls it once
// per tick; a clock that does not follow on from the previous call starts the computer afresh.
PlayerControls computer_controls(int p);
