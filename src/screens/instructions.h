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

extern const Screen instructions_screen;
