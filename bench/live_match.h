// A match that plays itself, for measuring: both players walk squares across the field, pick up
// and drop balls and fire their blasts, while the screen loop runs as it does in the game.
#pragma once

#include "probe.h"
#include "shell/screen.h"

#include <chrono>
#include <vector>

using Clock = std::chrono::steady_clock;

// Holds the keys a player pair would hold on scripted tick number `tick`, by writing key[].
void script_keys(long tick);

// Runs the game's own run_screen on the match, its update fed by script_keys, until `seconds`
// have passed. Returns the number of passes (frames drawn and shown). If pass_starts is given,
// the steady-clock time of every pass's is_done goes into it (reserve room beforehand).
long run_live_match(double seconds, std::vector<Clock::time_point> *pass_starts = nullptr);
