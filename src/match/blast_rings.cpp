#include "match/blast_rings.h"

namespace {

// Where player p fired in the tick just stepped: the centre the balls it pushed move away from,
// or, with no ball in reach, where it stands now, a step at most from where it fired.
Vec2 blast_centre(const MatchState &s, int p) {
    Vec2 centre = s.player_pos[p];
    double nearest = 2.0 * (PLAYER_STEP * PLAYER_STEP) + 1;
    for (int i = 0; i < BALL_COUNT; ++i) {
        if (!s.ball_pushed[i] || s.ball_push_ticks[i] != PUSH_TICKS)
            continue;
        const Vec2 from = s.ball_push_from[i];
        const double d = dist_sq(from.x, from.y, s.player_pos[p].x, s.player_pos[p].y);
        if (d < nearest) {
            nearest = d;
            centre = from;
        }
    }
    return centre;
}

} // namespace

void note_blasts(BlastRings &rings, const TickEvents &events, const MatchState &after) {
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        BlastRing &r = rings.of[p];
        if (events.blast[p])
            r = {0, blast_centre(after, p)};
        else if (r.age < BLAST_RING_TICKS)
            ++r.age;
    }
}

int blast_ring_radius(int age) {
    return BLAST_RING_REACH * (age + 1) / BLAST_RING_TICKS;
}
