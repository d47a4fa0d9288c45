// The field in flat shapes: goals, balls, players, then the scoreboard over them.
#include "match/match.h"

// Positions become pixels by truncation toward zero, as a plain conversion does.
static int px(float v) {
    return static_cast<int>(v);
}

static void draw_player(int p, int colour) {
    // The corners are summed in floating point and truncated once each.
    constexpr float reach = PLAYER_HALF_SIZE + 1;
    const Vec2 &pos = player_pos[p];
    rect(back_buffer, px(pos.x - reach), px(pos.y - reach), px(pos.x + reach), px(pos.y + reach),
         colour);
}

void match_draw() {
    clear_to_color(back_buffer, col_black);
    circle(back_buffer, px(goal_pos[0].x), px(goal_pos[0].y), GOAL_RADIUS, col_green);
    circle(back_buffer, px(goal_pos[1].x), px(goal_pos[1].y), GOAL_RADIUS, col_blue);
    for (int i = 0; i < BALL_COUNT; ++i) {
        int x = px(ball_pos[i].x);
        int y = px(ball_pos[i].y);
        if (i == carried_ball[0] || i == carried_ball[1])
            circle(back_buffer, x, y, BALL_RADIUS, col_red);
        else
            circlefill(back_buffer, x, y, BALL_RADIUS, col_red);
    }
    draw_player(0, in_own_goal[0] ? makecol(100, 255, 100) : col_green);
    draw_player(1, in_own_goal[1] ? makecol(100, 100, 255) : col_blue);
    textout_ex(back_buffer, font, hud_time_text, 5, 5, col_white, -1);
    textout_ex(back_buffer, font, hud_p1_text, 5, 15, col_green, -1);
    textout_ex(back_buffer, font, hud_p2_text, 5, 25, col_blue, -1);
}
