#include "screens/how_to_play.h"

#include "match/pieces.h"
#include "shell/game.h"

#include <initializer_list>

namespace {

// The pictures' goal: the match's circle drawn smaller, to fit a row.
constexpr int SMALL_GOAL_RADIUS = 16;

// A short arrow to the right: before, then after.
void arrow(int x, int y) {
    hline(back_buffer, x, y, x + 10, col_white);
    line(back_buffer, x + 10, y, x + 7, y - 3, col_white);
    line(back_buffer, x + 10, y, x + 7, y + 3, col_white);
}

void picking_up(int x, int y) {
    draw_player_square(x + 10.5f, y, col_green);
    draw_ball(x + 30, y, false, col_red);
    arrow(x + 42, y);
    draw_player_square(x + 70.5f, y, col_green);
    draw_ball(x + 70, y, true, col_red);
}

void letting_go(int x, int y) {
    draw_player_square(x + 10.5f, y, col_green);
    draw_ball(x + 10, y, true, col_red);
    arrow(x + 24, y);
    draw_ball(x + 48, y, false, col_red);
    draw_player_square(x + 70.5f, y, col_green);
}

void counting(int x, int y) {
    circle(back_buffer, x + 30, y, SMALL_GOAL_RADIUS, col_green);
    // Its centre inside: it counts. Its centre outside, though it touches the circle: it does not.
    draw_ball(x + 36, y, false, col_red);
    draw_ball(x + 50, y - 8, false, col_red);
}

void blasting(int x, int y) {
    const int cx = x + 42;
    draw_player_square(cx + 0.5f, y, col_green);
    draw_blast_ring(cx, y, SMALL_GOAL_RADIUS, col_green);
    for (int dx : {-26, 26})
        draw_ball(cx + dx, y, false, col_red);
    for (int dx : {-14, 14})
        draw_ball(cx + dx, y - 13, false, col_red);
}

// The key that pauses.
void pausing(int x, int y) {
    rect(back_buffer, x + 34, y - 8, x + 50, y + 8, col_white);
    textout_centre_ex(back_buffer, font, "P", x + 42, y - 3, col_white, -1);
}

} // namespace

void draw_how_to_play_picture(int picture, int x, int y) {
    using Picture = void (*)(int, int);
    static const Picture PICTURES[] = {picking_up, letting_go, counting, blasting, pausing};
    // Each drawn about the middle of its row.
    PICTURES[picture](x, y + HOW_TO_PLAY_H / 2);
}

const std::vector<std::string> &how_to_play_lines(int picture) {
    static const std::vector<std::string> LINES[HOW_TO_PLAY_PICTURES] = {
        {"walk onto a ball", "to pick it up"},
        {"hold let go to drop it;", "keep holding it as you step", "away, or you take it again"},
        {"a ball counts while its", "centre lies inside your", "circle"},
        {"a blast pushes every ball", "near you away, your rival's", "goal too; three a match"},
        {"P pauses the match"},
    };
    return LINES[picture];
}
