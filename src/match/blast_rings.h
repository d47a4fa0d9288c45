// What a blast looks like: for a third of a second after it, a ring in the blaster's colour
// grows from where it fired to the blast's reach. Worked out from each tick's events beside the
// match, it changes nothing in the match and nothing in its replay.
#pragma once

#include "match/match.h"

constexpr int BLAST_RING_TICKS = TICK_RATE / 3;
constexpr int BLAST_RING_REACH = 60;
static_assert(BLAST_RING_REACH * BLAST_RING_REACH == BLAST_REACH_SQ,
              "the ring grows to the blast's reach");

struct BlastRing {
    // Ticks since the blast; BLAST_RING_TICKS or more once the ring is gone.
    int age = BLAST_RING_TICKS;
    Vec2 at = {};
};

// Each player's last blast, as whoever steps a match keeps them beside it; none at first.
struct BlastRings {
    BlastRing of[PLAYER_COUNT];
};

// After each tick stepped: the rings grow, and a blast of that tick starts one where it fired.
void note_blasts(BlastRings &rings, const TickEvents &events, const MatchState &after);
// A ring's radius at its age: from a twelfth of the reach on the blast's own tick to the reach.
int blast_ring_radius(int age);
