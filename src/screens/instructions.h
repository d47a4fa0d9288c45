// Two pages: the aim and the controls in effect, then how to play in small pictures. Right,
// Space or a pad's first button turns to the second page and Left back; Space, a pad's button or
// a fresh Escape closes it.
#pragma once

#include "shell/screen.h"

#include <string>
#include <vector>

// 0 for the controls, 1 for how to play.
extern int instructions_page;

// The page's lines, top to bottom: the aim, each player's keys from the controls in effect
// followed by its pad's buttons when that pad is there, and how to play alone.
std::vector<std::string> instruction_lines();

// The second page's pictures, drawn by whoever knows the match's pieces: picture i, in the order
// the page tells them (picking up, letting go, a goal counting, a blast, the pause), in the box
// of HOW_TO_PLAY_W by HOW_TO_PLAY_H pixels whose top left is (x, y). nullptr draws none.
constexpr int HOW_TO_PLAY_PICTURES = 5;
constexpr int HOW_TO_PLAY_W = 84;
constexpr int HOW_TO_PLAY_H = 38;
using HowToPlayPicture = void (*)(int picture, int x, int y);
void set_how_to_play_pictures(HowToPlayPicture draw);

// What the second page says beside each picture, a line at most 27 glyphs wide each.
std::vector<std::string> how_to_play_lines(int picture);

extern const Screen instructions_screen;
