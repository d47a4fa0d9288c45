// The sync test of rollback: a match stepped on tick by tick, its state saved at every tick, and
// after every tick the state of 1 to max_depth ticks before loaded again and stepped forward with
// the same controls. Whatever a tick reads that the state does not hold (a static, the clock of
// the machine, memory left as it was) shows as a hash that differs from the one stepping on gave.
#pragma once

#include "match/match.h"

#include <cstdint>
#include <functional>

// The deepest rollback online play makes: 8 ticks of guessing, about 178 ms.
constexpr int ROLLBACK_MAX_DEPTH = 8;

// The controls both players hold in the next tick of the match as it stands; asked once a tick.
using TickControls = std::function<void(const MatchState &now, PlayerControls held[PLAYER_COUNT])>;

struct SyncFault {
    // The tick stepped again (from 1), and how many ticks back the state was loaded from.
    int tick = 0;
    int depth = 0;
    uint64_t stepped_on = 0;
    uint64_t stepped_again = 0;
};

// How a tick is stepped: the rules' own step_match, or a stand-in for a test of the sync test.
using MatchStepper = TickEvents (*)(MatchState &s, const PlayerControls held[PLAYER_COUNT]);

// Steps from `first` until the clock runs out or `ticks` ticks are stepped; true when every
// rollback came out the same, else false with the first that did not in `fault`.
bool sync_test(const MatchState &first, int ticks, int max_depth, const TickControls &controls,
               SyncFault &fault, MatchStepper step = step_match);
