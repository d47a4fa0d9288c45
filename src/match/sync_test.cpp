/*
 * Steps a match forward and, after each tick, replays the latest ticks from saved states and
 * compares hashes; the first difference ends the run. The saved list gains one entry a tick, so a
 * replay of some depth starts that many entries from its end.
 */
#include "match/sync_test.h"

#include <vector>

namespace {

struct Saved {
    MatchState state;
    PlayerControls held[PLAYER_COUNT];
};

} // namespace

bool sync_test(const MatchState &first, int ticks, int max_depth, const TickControls &controls,
               SyncFault &fault, MatchStepper step) {
    // saved[t]: the state before tick t + 1 and the controls that tick was stepped with.
    std::vector<Saved> saved;
    saved.reserve(static_cast<size_t>(ticks));
    MatchState now = first;
    for (int t = 0; t < ticks && !now.match_over; ++t) {
        Saved s;
        s.state = now;
        controls(now, s.held);
        saved.push_back(s);
        step(now, s.held);
        const uint64_t stepped_on = match_hash(now);
        // Early ticks have less to go back over: at t = 2 with max_depth 8, depths 1 to 3 load
        // saved[2], saved[1] and saved[0].
        for (int depth = 1; depth <= max_depth && depth <= t + 1; ++depth) {
            MatchState again = saved[static_cast<size_t>(t + 1 - depth)].state;
            for (int k = t + 1 - depth; k <= t; ++k)
                step(again, saved[static_cast<size_t>(k)].held);
            const uint64_t stepped_again = match_hash(again);
            if (stepped_again != stepped_on) {
                fault = {t + 1, depth, stepped_on, stepped_again};
                return false;
            }
        }
    }
    return true;
}
