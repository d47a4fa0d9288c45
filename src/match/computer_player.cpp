#include "match/computer_player.h"

#include "match/match.h"

#include <algorithm>
#include <cmath>

namespace {

using Mind = ComputerMind;

// How a level plays. Only the reaction time is a handicap of the senses; the rest is judgement.
struct Style {
    int reaction;
    // Takes balls out of the rival's goal.
    bool steals;
    // Fires two or three blasts from one spot, ten ticks apart: each starts the push of the balls
    // still within reach afresh, so together they throw a heap 40 pixels or more, and a heap in
    // the middle of a goal outlasts any single blast (30 pixels).
    bool volleys;
    // Balls a blast must win per shot to be worth the walk, before the last stretch and in it:
    // a rival has time to gather back what an early blast scatters.
    float early_gain;
    float late_gain;
    int late_ticks;
    // Lets go in the middle of its goal rather than as soon as the ball counts.
    bool deep_drop;
    // Stands still this long after letting go of a ball.
    int rest_after_drop;
};

const Style STYLES[] = {
    /* Off */ {0, false, false, 0.0f, 0.0f, 0, false, 0},
    /* Easy */ {24, false, false, 6.0f, 3.0f, 150, true, 20},
    /* Normal */ {12, true, true, 5.0f, 1.0f, 120, false, 0},
    /* Hard */ {6, true, true, 10.0f, 1.0f, 160, false, 0},
};

// A ball let go this far inside its goal stays put through small disturbances; a spot this far
// outside the rival's goal keeps the ball out of the rival's count.
constexpr float DROP_RIM = GOAL_RADIUS - 4.0f;
constexpr float RIVAL_CLEARANCE = GOAL_RADIUS + 4.0f;
constexpr int DEEP_DROP_REACH_SQ = 4 * 4;
// A rival this close to where we would let go could take the ball before we are gone.
constexpr float SNATCH_REACH = 8.0f;
// Ticks added to every trip when comparing balls: picking up, turning, letting go.
constexpr int TRIP_OVERHEAD = 8;
// Taking a ball out of the rival's goal is worth a ball more than fetching a free one only once
// too little time is left for the rival to take it back; before that, a little more.
constexpr int STEAL_LATE_TICKS = 300;
constexpr float STEAL_EARLY_BONUS = 0.25f;
// A ball the rival will reach this much sooner is likely gone by the time we get there.
constexpr int CONTESTED_LEAD = 2;
// Blast spots are looked for every few ticks on a grid around the rival's goal, and then on a
// finer one around the best of them.
constexpr int BLAST_GRID_STEP = 12;
constexpr int BLAST_GRID_HALF = 4;
constexpr int BLAST_FINE_STEP = 4;
constexpr int BLAST_FINE_HALF = 2;
constexpr int BLAST_LOOK_PERIOD = 5;
constexpr int DOUBLE_BLAST_GAP = 10;
// In the last stretch, with the rival near our goal and blasts in hand, a carried ball is safer
// held than let go: a blast cannot take it out of our hands.
constexpr int THREAT_TICKS = 200;
constexpr float THREAT_REACH = GOAL_RADIUS + 60.0f;

const Style &style(const Mind &m) {
    return STYLES[static_cast<int>(m.level)];
}

double dist2(Vec2 a, Vec2 b) {
    return dist_sq(a.x, a.y, b.x, b.y);
}

bool in_goal(Vec2 goal, Vec2 at) {
    return dist2(goal, at) < GOAL_RADIUS_SQ;
}

// Ticks of walking from a to b: both axes move at once, PLAYER_STEP a tick.
int walk_ticks(Vec2 a, Vec2 b) {
    float d = std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
    return static_cast<int>(std::ceil(d / PLAYER_STEP));
}

// A player only ever stands a whole number of steps from where it began, and never closer to an
// edge than the movement rule lets it go: the spot of that kind nearest `to`.
float spot_axis(float from, float to, float size) {
    float v = from + PLAYER_STEP * std::round((to - from) / PLAYER_STEP);
    while (v <= EDGE_MARGIN - PLAYER_STEP)
        v += PLAYER_STEP;
    while (v >= size - EDGE_MARGIN + PLAYER_STEP)
        v -= PLAYER_STEP;
    return v;
}

Vec2 spot_near(Vec2 from, Vec2 to) {
    return {spot_axis(from.x, to.x, FIELD_W), spot_axis(from.y, to.y, FIELD_H)};
}

void steer(PlayerControls &c, Vec2 pos, Vec2 spot) {
    c.left = spot.x < pos.x - 1;
    c.right = spot.x > pos.x + 1;
    c.up = spot.y < pos.y - 1;
    c.down = spot.y > pos.y + 1;
}

// A rough direction in [0, 4) without trigonometry, for sorting spots around a centre.
float pseudo_angle(float dx, float dy) {
    float a = dx / (std::fabs(dx) + std::fabs(dy));
    return dy < 0 ? 3.0f + a : 1.0f - a;
}

bool drop_area_holds(Mind &m, Vec2 at, bool roomy) {
    const int p = m.side;
    Vec2 own = m.drop_goals[p], rival = m.drop_goals[1 - p];
    if (roomy)
        return dist2(own, at) <= DROP_RIM * DROP_RIM &&
               dist2(rival, at) >= RIVAL_CLEARANCE * RIVAL_CLEARANCE;
    return in_goal(own, at) && !in_goal(rival, at);
}

// Works out the drop area for the goals of this match: with room to spare if there is any, else
// the thin crescent that goals dealt almost on top of each other leave.
void plan_drop_area(Mind &m, const Sight &s) {
    const int p = m.side;
    m.drop_area_known = true;
    m.drop_goals[0] = s.goal[0];
    m.drop_goals[1] = s.goal[1];
    const Vec2 own = s.goal[p];
    const int reach = GOAL_RADIUS / PLAYER_STEP;
    for (bool roomy : {true, false}) {
        m.roomy_drop = roomy;
        float edge_d2[COMPUTER_DROP_DIRECTIONS];
        bool edge_found[COMPUTER_DROP_DIRECTIONS] = {};
        double deep_d2 = -1;
        for (int i = -reach; i <= reach; ++i)
            for (int j = -reach; j <= reach; ++j) {
                Vec2 at = {own.x + PLAYER_STEP * i, own.y + PLAYER_STEP * j};
                if (!drop_area_holds(m, at, roomy))
                    continue;
                float d2 = static_cast<float>(dist2(own, at));
                if (deep_d2 < 0 || d2 < deep_d2) {
                    deep_d2 = d2;
                    m.deep_spot = at;
                }
                if (i == 0 && j == 0)
                    continue;
                int k = static_cast<int>(pseudo_angle(at.x - own.x, at.y - own.y) *
                                         (COMPUTER_DROP_DIRECTIONS / 4)) %
                        COMPUTER_DROP_DIRECTIONS;
                if (!edge_found[k] || d2 > edge_d2[k]) {
                    edge_found[k] = true;
                    edge_d2[k] = d2;
                    m.drop_edge[k] = at;
                }
            }
        m.drop_edge_count = 0;
        for (int k = 0; k < COMPUTER_DROP_DIRECTIONS; ++k)
            if (edge_found[k])
                m.drop_edge[m.drop_edge_count++] = m.drop_edge[k];
        if (deep_d2 >= 0) {
            // The centre itself counts as an edge spot too when it is all there is.
            if (m.drop_edge_count == 0)
                m.drop_edge[m.drop_edge_count++] = m.deep_spot;
            return;
        }
    }
}

bool can_score(Mind &m) {
    return m.drop_edge_count > 0;
}

// Where to carry a ball that lies at `from`.
Vec2 drop_spot_for(Mind &m, Vec2 from) {
    if (style(m).deep_drop)
        return m.deep_spot;
    Vec2 best = m.drop_edge[0];
    int best_ticks = walk_ticks(from, best);
    for (int k = 1; k < m.drop_edge_count; ++k) {
        int t = walk_ticks(from, m.drop_edge[k]);
        if (t < best_ticks) {
            best_ticks = t;
            best = m.drop_edge[k];
        }
    }
    return best;
}

// The edge spot of our drop area farthest from `rival`, to get a carried ball out of its reach.
Vec2 spot_away_from(Mind &m, Vec2 rival) {
    Vec2 best = m.deep_spot;
    double best_d2 = dist2(best, rival);
    for (int k = 0; k < m.drop_edge_count; ++k)
        if (dist2(m.drop_edge[k], rival) > best_d2) {
            best_d2 = dist2(m.drop_edge[k], rival);
            best = m.drop_edge[k];
        }
    return best;
}

bool may_let_go_at(Mind &m, const Sight &s, Vec2 at) {
    const int p = m.side;
    // A rival standing on the spot would pick the ball straight up.
    if (dist2(s.player[1 - p], at) < SNATCH_REACH * SNATCH_REACH)
        return false;
    if (style(m).deep_drop && dist2(at, m.deep_spot) > DEEP_DROP_REACH_SQ)
        return false;
    return drop_area_holds(m, at, m.roomy_drop);
}

// What a ball is worth to player p if carried home: one for a ball of nobody's, nothing for one
// already ours, and for one taken out of the rival's goal one more, less what the rival can win
// back: early on it takes the ball back as readily as we took it.
float ball_value(Mind &m, const Sight &s, int i) {
    const int p = m.side;
    bool ours = in_goal(s.goal[p], s.ball[i]);
    bool theirs = in_goal(s.goal[1 - p], s.ball[i]);
    if (theirs && !style(m).steals)
        return 0;
    if (ours && !theirs)
        return 0;
    if (!theirs)
        return 1;
    return (ours ? 0.0f : 1.0f) + (s.clock < STEAL_LATE_TICKS ? 1.0f : STEAL_EARLY_BONUS);
}

// The seen frame from `reaction` ticks ago, with our own player brought up to now by replaying
// the controls we have held since: where we stand, what we carry, the blasts we have spent.
Sight believe(Mind &m) {
    const int p = m.side;
    const int r = style(m).reaction;
    const int now = m.ticks_played;
    Sight s = m.seen[(now - r) % COMPUTER_MEMORY];
    Vec2 &pos = s.player[p];
    int &carried = s.carried[p];
    for (int k = now - r; k < now; ++k) {
        const PlayerControls &h = m.held_log[k % COMPUTER_MEMORY];
        // The match starts with the blast latch set, as if the control had been held.
        bool was_held = k == 0 || m.held_log[(k - 1) % COMPUTER_MEMORY].blast;
        if (h.blast && !was_held && s.blasts[p] > 0)
            --s.blasts[p];
        pos = stepped_position(pos, h);
        if (carried >= 0)
            s.ball[carried] = pos;
        carried = h.drop ? NO_BALL : ball_within_reach(s.ball, pos);
    }
    s.clock -= r;
    return s;
}

// The ball most worth fetching per tick of the trip, or NO_BALL when none can be carried home
// before the clock runs out.
int choose_ball(Mind &m, const Sight &s, Vec2 from) {
    const int p = m.side;
    const int rival = 1 - p;
    int best = NO_BALL;
    float best_rate = 0;
    for (int i = 0; i < BALL_COUNT; ++i) {
        if (i == s.carried[rival] || i == s.carried[p])
            continue;
        float value = ball_value(m, s, i);
        if (value <= 0)
            continue;
        Vec2 spot = spot_near(from, s.ball[i]);
        if (dist2(spot, s.ball[i]) >= PICKUP_REACH_SQ)
            continue;
        int trip = walk_ticks(from, spot) + walk_ticks(s.ball[i], drop_spot_for(m, s.ball[i]));
        if (trip + 2 > s.clock)
            continue;
        float rate = value / (trip + TRIP_OVERHEAD);
        if (!in_goal(s.goal[rival], s.ball[i]) &&
            walk_ticks(s.player[rival], s.ball[i]) + CONTESTED_LEAD < walk_ticks(from, spot))
            rate *= 0.5f;
        // Sticking to a choice keeps it from dithering between two balls of like worth.
        if (i == m.target_ball)
            rate *= 1.25f;
        if (rate > best_rate) {
            best_rate = rate;
            best = i;
        }
    }
    return best;
}

// Score for us minus score for the rival of a ball lying at `at`.
int standing(const Sight &s, int p, Vec2 at) {
    return in_goal(s.goal[p], at) - in_goal(s.goal[1 - p], at);
}

// How far a ball at distance d from the spot travels when `shots` blasts are fired from there,
// DOUBLE_BLAST_GAP ticks apart, the first when the clock shows `clock`: each shot that still
// finds it within reach starts its push afresh, and time running out stops it where it is.
float pushed_distance(float d, int shots, int clock) {
    float travelled = 0;
    int ticks_left_after = clock - 1;
    for (int n = 1; n < shots; ++n) {
        int gap = std::clamp(ticks_left_after, 0, DOUBLE_BLAST_GAP);
        travelled += gap;
        ticks_left_after -= gap;
        if ((d + travelled) * (d + travelled) >= BLAST_REACH_SQ)
            return travelled + std::clamp(ticks_left_after, 0, PUSH_TICKS - gap);
    }
    return travelled + std::clamp(ticks_left_after, 0, PUSH_TICKS);
}

// A ball a blast near the rival's goal could move, and where it stands now.
struct BlastTarget {
    Vec2 at;
    int standing;
};

// The balls a blast near the rival's goal could move (none carried, none far away) and the most
// all of them together could win: a ball can leave the rival's goal, and reach ours if it lies
// near enough.
int blast_targets(int p, const Sight &s, BlastTarget *targets, int &most_gain) {
    const float reach = 60.0f + BLAST_GRID_STEP * BLAST_GRID_HALF + PLAYER_STEP;
    const float longest_push = PUSH_TICKS + BLASTS_PER_MATCH * DOUBLE_BLAST_GAP;
    const float near_ours = GOAL_RADIUS + longest_push;
    int n = 0;
    most_gain = 0;
    for (int i = 0; i < BALL_COUNT; ++i) {
        const Vec2 at = s.ball[i];
        if (i == s.carried[0] || i == s.carried[1] || dist2(at, s.goal[1 - p]) >= reach * reach)
            continue;
        targets[n] = {at, standing(s, p, at)};
        const bool ours = in_goal(s.goal[p], at);
        most_gain +=
            in_goal(s.goal[1 - p], at) + (!ours && dist2(at, s.goal[p]) < near_ours * near_ours);
        ++n;
    }
    return n;
}

// What blasts fired from `spot` would win us, for each number of shots up to `most_shots`,
// counting where each ball within reach would lie at the end of its push, or when time is up.
void blast_gains(int p, const Sight &s, Vec2 spot, int clock, const BlastTarget *targets, int n,
                 int most_shots, float *gains) {
    std::fill(gains, gains + most_shots, 0.0f);
    for (int k = 0; k < n; ++k) {
        const Vec2 at = targets[k].at;
        double d2 = dist2(at, spot);
        if (d2 >= BLAST_REACH_SQ || d2 == 0)
            continue;
        const float d = static_cast<float>(std::sqrt(d2));
        const float ux = (at.x - spot.x) / d, uy = (at.y - spot.y) / d;
        for (int shots = 1; shots <= most_shots; ++shots) {
            const float push = pushed_distance(d, shots, clock);
            gains[shots - 1] +=
                standing(s, p, {at.x + ux * push, at.y + uy * push}) - targets[k].standing;
        }
    }
}

float needed_gain(Mind &m, int clock) {
    return clock <= style(m).late_ticks ? style(m).late_gain : style(m).early_gain;
}

// Weighs a blast from `spot`; keeps it as the plan if it beats the best so far.
void weigh_blast_spot(Mind &m, const Sight &s, Vec2 spot, const BlastTarget *targets, int n,
                      int most_shots, float &best_score) {
    const int p = m.side;
    const Vec2 pos = s.player[p];
    // One tick more than the walk: the control must be seen up before a press counts.
    const int fire_clock = s.clock - walk_ticks(pos, spot) - 1;
    if (fire_clock <= 1)
        return;
    float gains[BLASTS_PER_MATCH];
    blast_gains(p, s, spot, fire_clock, targets, n, most_shots, gains);
    for (int shots = 1; shots <= most_shots; ++shots) {
        const float per_shot = gains[shots - 1] / shots;
        if (per_shot < needed_gain(m, fire_clock))
            continue;
        // Of blasts that win alike, the nearer.
        const float score = per_shot - 0.01f * walk_ticks(pos, spot);
        if (score > best_score) {
            best_score = score;
            m.blast_spot = spot;
            m.shots_planned = shots;
        }
    }
}

// Looks for a blast worth walking to, on a coarse grid around the rival's goal and then finer
// around the best spot of it; makes it the plan, or drops the plan when there is none.
void look_for_blast(Mind &m, const Sight &s) {
    const int p = m.side;
    m.shots_planned = 0;
    BlastTarget targets[BALL_COUNT];
    int most_gain;
    const int n = blast_targets(p, s, targets, most_gain);
    if (most_gain < std::min(style(m).early_gain, style(m).late_gain))
        return;
    const int most_shots = style(m).volleys ? s.blasts[p] : 1;
    const Vec2 pos = s.player[p], rival_goal = s.goal[1 - p];
    float best_score = 0;
    weigh_blast_spot(m, s, pos, targets, n, most_shots, best_score);
    for (int i = -BLAST_GRID_HALF; i <= BLAST_GRID_HALF; ++i)
        for (int j = -BLAST_GRID_HALF; j <= BLAST_GRID_HALF; ++j)
            weigh_blast_spot(m, s,
                             spot_near(pos, {rival_goal.x + BLAST_GRID_STEP * i,
                                             rival_goal.y + BLAST_GRID_STEP * j}),
                             targets, n, most_shots, best_score);
    if (m.shots_planned == 0)
        return;
    const Vec2 coarse = m.blast_spot;
    for (int i = -BLAST_FINE_HALF; i <= BLAST_FINE_HALF; ++i)
        for (int j = -BLAST_FINE_HALF; j <= BLAST_FINE_HALF; ++j)
            if (i != 0 || j != 0)
                weigh_blast_spot(m, s,
                                 spot_near(pos, {coarse.x + BLAST_FINE_STEP * i,
                                                 coarse.y + BLAST_FINE_STEP * j}),
                                 targets, n, most_shots, best_score);
}

// Walks to the planned spot and fires; the second shot of a pair waits the gap, standing still.
PlayerControls carry_out_blast(Mind &m, const Sight &s, const PlayerControls &last) {
    const int p = m.side;
    PlayerControls c;
    const Vec2 pos = s.player[p];
    const int now = m.ticks_played;
    if (pos.x != m.blast_spot.x || pos.y != m.blast_spot.y) {
        steer(c, pos, m.blast_spot);
        return c;
    }
    if (now < m.next_shot_tick || last.blast)
        return c;
    c.blast = true;
    m.blast_begun = true;
    m.next_shot_tick = now + DOUBLE_BLAST_GAP;
    if (--m.shots_planned == 0) {
        m.blast_begun = false;
        // What the blast did shows only once the balls have stopped and we have seen it.
        m.blast_rest_until = now + style(m).reaction + PUSH_TICKS + 1;
    }
    return c;
}

bool threatened(int p, const Sight &s) {
    const int rival = 1 - p;
    return s.clock < THREAT_TICKS && s.blasts[rival] > 0 &&
           dist2(s.player[rival], s.goal[p]) < THREAT_REACH * THREAT_REACH;
}

PlayerControls decide(Mind &m) {
    const int p = m.side;
    const Sight s = believe(m);
    const PlayerControls &last = m.held_log[(m.ticks_played - 1) % COMPUTER_MEMORY];
    const Vec2 pos = s.player[p];
    const int now = m.ticks_played;
    // The goals stay put for the whole match.
    if (!m.drop_area_known)
        plan_drop_area(m, s);

    // A plan not yet begun is weighed again as the balls move; one begun is carried through.
    if (!m.blast_begun && s.blasts[p] > 0 && now >= m.blast_rest_until &&
        (now + p) % BLAST_LOOK_PERIOD == 0) {
        look_for_blast(m, s);
        m.next_shot_tick = now;
    }
    if (m.shots_planned > 0 && s.blasts[p] > 0)
        return carry_out_blast(m, s, last);
    m.shots_planned = 0;
    m.blast_begun = false;

    PlayerControls c;
    if (!can_score(m))
        return c;
    if (now < m.rest_until) {
        c.drop = true;
        return c;
    }
    if (s.carried[p] >= 0) {
        if (may_let_go_at(m, s, pos)) {
            // Let go only to fetch another ball in time, and never into a blast on its way.
            if (!threatened(p, s) && choose_ball(m, s, pos) != NO_BALL) {
                c.drop = true;
                m.rest_until = now + 1 + style(m).rest_after_drop;
            }
            return c;
        }
        if (dist2(s.player[1 - p], pos) < SNATCH_REACH * SNATCH_REACH)
            steer(c, pos, spot_near(pos, spot_away_from(m, s.player[1 - p])));
        else
            steer(c, pos, spot_near(pos, drop_spot_for(m, pos)));
        return c;
    }
    m.target_ball = choose_ball(m, s, pos);
    if (m.target_ball != NO_BALL)
        steer(c, pos, spot_near(pos, s.ball[m.target_ball]));
    // Keep our hands off a ball that is better left where it lies, such as the one just let go.
    int under = ball_within_reach(s.ball, stepped_position(pos, c));
    if (under != NO_BALL && under != m.target_ball && ball_value(m, s, under) <= 0)
        c.drop = true;
    return c;
}

void start_afresh(Mind &m) {
    m.ticks_played = 0;
    m.target_ball = NO_BALL;
    m.rest_until = 0;
    m.shots_planned = 0;
    m.next_shot_tick = 0;
    m.blast_begun = false;
    m.blast_rest_until = 0;
    m.drop_area_known = false;
}

Sight look(const MatchState &m) {
    Sight s;
    std::copy(m.ball_pos, m.ball_pos + BALL_COUNT, s.ball);
    for (int q = 0; q < PLAYER_COUNT; ++q) {
        s.player[q] = m.player_pos[q];
        s.goal[q] = m.goal_pos[q];
        s.carried[q] = m.carried_ball[q];
        s.blasts[q] = m.blasts_left[q];
    }
    // The tick it decides for runs the clock down before anything else, and the clock it goes by
    // is the one that tick shows.
    s.clock = m.ticks_left - 1;
    return s;
}

} // namespace

ComputerMind new_computer_mind(ComputerLevel level, int side) {
    ComputerMind m;
    m.level = level;
    m.side = side;
    start_afresh(m);
    // A clock no match shows: the first decision starts afresh.
    m.last_clock = -1;
    return m;
}

PlayerControls computer_decide(ComputerMind &m, const MatchState &seen) {
    if (m.level == ComputerLevel::Off)
        return {};
    // The clock goes down by one between two calls of one match; anything else is a new match.
    if (seen.ticks_left != m.last_clock - 1)
        start_afresh(m);
    m.last_clock = seen.ticks_left;
    const int now = m.ticks_played;
    m.seen[now % COMPUTER_MEMORY] = look(seen);
    // Until a frame is as old as the reaction time, there is nothing to act on yet.
    PlayerControls c = now >= style(m).reaction ? decide(m) : PlayerControls{};
    m.held_log[now % COMPUTER_MEMORY] = c;
    ++m.ticks_played;
    return c;
}
