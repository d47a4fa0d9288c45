// A computer that plays one player of a match through the six controls a person holds. It sees
// what a person sees on the screen (every position, the rings of carried balls, the clock, the
// scores and the blasts left), late by its level's reaction time, and remembers what it has held
// since, as a person knows which keys their own fingers are on. It never moves anything itself
// and never draws from the random generator, so a match it plays is as repeatable as any other.
#pragma once

#include "match/match.h"

// Frames remembered: more than the slowest reaction needs.
constexpr int COMPUTER_MEMORY = 32;
// Directions in which the edge of the drop area is remembered: the spot nearest any ball is close
// to the one facing it.
constexpr int COMPUTER_DROP_DIRECTIONS = 32;

// One frame of the match as a player sees it: every position, the rings of the carried balls,
// the blasts left on the scoreboard and the clock.
struct Sight {
    Vec2 ball[BALL_COUNT];
    Vec2 player[PLAYER_COUNT];
    Vec2 goal[PLAYER_COUNT];
    int carried[PLAYER_COUNT];
    int blasts[PLAYER_COUNT];
    int clock;
};

// Everything a computer player keeps between the ticks of a match: what it has seen and held,
// and its plans. A plain value, like the match it plays.
struct ComputerMind {
    ComputerLevel level = ComputerLevel::Off;
    // The player it plays.
    int side = 0;
    Sight seen[COMPUTER_MEMORY] = {};
    PlayerControls held_log[COMPUTER_MEMORY] = {};
    // Decisions since the match began, the current one included once it is under way.
    int ticks_played = 0;
    int last_clock = -1;

    // Where to let go, worked out once per match from the goals: the edge of the area where a
    // ball counts for us and not for the rival, by direction, and the spot of that area nearest
    // our goal's centre. Empty when the goals coincide: no ball can count for one player alone.
    bool drop_area_known = false;
    Vec2 drop_goals[PLAYER_COUNT] = {};
    bool roomy_drop = false;
    Vec2 drop_edge[COMPUTER_DROP_DIRECTIONS] = {};
    int drop_edge_count = 0;
    Vec2 deep_spot = {};

    int target_ball = NO_BALL;
    int rest_until = 0;
    // A blast on its way: where, how many shots still to fire, and when the next may go.
    Vec2 blast_spot = {};
    int shots_planned = 0;
    int next_shot_tick = 0;
    bool blast_begun = false;
    int blast_rest_until = 0;
};

// A computer at this level that has yet to see its first match, to play player `side`.
ComputerMind new_computer_mind(ComputerLevel level, int side);

// What the computer holds in the next tick of the match `seen`, which it looks at once per tick.
// A clock that does not follow on from the previous call starts it afresh, as a new match.
PlayerControls computer_decide(ComputerMind &mind, const MatchState &seen);
