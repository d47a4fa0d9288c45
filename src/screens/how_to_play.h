// The instructions' second page: how to play in small pictures, drawn with the match's own
// pieces in the palette's colours, each with its words beside it.
#pragma once

#include <string>
#include <vector>

// In the order the page tells them: picking up, letting go, a goal counting, a blast, the pause.
constexpr int HOW_TO_PLAY_PICTURES = 5;
constexpr int HOW_TO_PLAY_W = 84;
constexpr int HOW_TO_PLAY_H = 38;

// Picture i in the box of HOW_TO_PLAY_W by HOW_TO_PLAY_H pixels whose top left is (x, y).
void draw_how_to_play_picture(int picture, int x, int y);

// What the page says beside picture i, a line at most 27 glyphs wide each.
const std::vector<std::string> &how_to_play_lines(int picture);
