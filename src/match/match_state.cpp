#include "match/match.h"

#include "match/computer_player.h"

#include <cstdio>
#include <cstdlib>

Vec2 ball_pos[BALL_COUNT];
bool ball_pushed[BALL_COUNT];
int ball_push_ticks[BALL_COUNT];
Vec2 ball_push_from[BALL_COUNT];

Vec2 player_pos[PLAYER_COUNT];
Vec2 goal_pos[PLAYER_COUNT];
int carried_ball[PLAYER_COUNT];
int blasts_left[PLAYER_COUNT];
bool blast_key_latch[PLAYER_COUNT];
bool in_own_goal[PLAYER_COUNT];
int score[PLAYER_COUNT];

int ticks_left;
char hud_p1_text[HUD_TEXT_SIZE];
char hud_p2_text[HUD_TEXT_SIZE];
char hud_time_text[HUD_TEXT_SIZE];

// Goal centres sit on half pixels, far enough from the edges that a whole circle fits.
constexpr int GOAL_X_SPAN = 209;
constexpr int GOAL_Y_SPAN = 129;
constexpr double GOAL_MIN = 55.5;
constexpr int BALL_X_SPAN = 290;
constexpr int BALL_Y_SPAN = 210;
constexpr int BALL_MIN = 10;

void count_goal_balls() {
    score[0] = 0;
    score[1] = 0;
    for (int i = 0; i < BALL_COUNT; ++i)
        for (int p = 0; p < PLAYER_COUNT; ++p)
            if (dist_sq(goal_pos[p].x, goal_pos[p].y, ball_pos[i].x, ball_pos[i].y) <
                GOAL_RADIUS_SQ)
                ++score[p];
}

// A player the computer plays is "cpu" on the scoreboard.
static const char *hud_label(int p) {
    static const char *const PERSON_LABELS[PLAYER_COUNT] = {"p1", "p2"};
    return computer_level(p) != ComputerLevel::Off ? "cpu" : PERSON_LABELS[p];
}

void refresh_hud() {
    count_goal_balls();
    std::snprintf(hud_p1_text, sizeof hud_p1_text, "%s: %d (%d/3)", hud_label(0), score[0],
                  blasts_left[0]);
    std::snprintf(hud_p2_text, sizeof hud_p2_text, "%s: %d (%d/3)", hud_label(1), score[1],
                  blasts_left[1]);
}

void set_time_text(int seconds) {
    std::snprintf(hud_time_text, sizeof hud_time_text, "time: %d", seconds);
}

// The generator is never seeded, so the n-th match of every run deals the same layout.
static float random_coordinate(int span, double minimum) {
    return static_cast<float>(std::rand() % span + minimum);
}

void match_enter() {
    score[0] = score[1] = 0;
    // A blast key already down when the match starts must be let go first.
    blast_key_latch[0] = blast_key_latch[1] = true;
    blasts_left[0] = blasts_left[1] = BLASTS_PER_MATCH;
    quit_requested = false;
    match_over = false;
    ticks_left = MATCH_TICKS;
    set_time_text(MATCH_TICKS / TICK_RATE);
    for (int i = 0; i < BALL_COUNT; ++i) {
        ball_pushed[i] = false;
        ball_push_ticks[i] = 0;
    }
    carried_ball[0] = carried_ball[1] = NO_BALL;
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        goal_pos[p].x = random_coordinate(GOAL_X_SPAN, GOAL_MIN);
        goal_pos[p].y = random_coordinate(GOAL_Y_SPAN, GOAL_MIN);
        player_pos[p] = goal_pos[p];
    }
    for (int i = 0; i < BALL_COUNT; ++i) {
        ball_pos[i].x = random_coordinate(BALL_X_SPAN, BALL_MIN);
        ball_pos[i].y = random_coordinate(BALL_Y_SPAN, BALL_MIN);
    }
    refresh_hud();
}

bool match_is_done() {
    return quit_requested || match_over;
}

const Screen match_screen = {match_enter, match_is_done, match_update, match_draw};
