// One page of how to play, with the controls in effect, closed by Space or a fresh Escape.
#pragma once

#include "shell/screen.h"

#include <string>
#include <vector>

// Always 0: the game has one page.
extern int instructions_page;

// The page's lines, top to bottom: the aim, each player's keys from the controls in effect
// followed by its pad's buttons when that pad is there, and how to play alone.
std::vector<std::string> instruction_lines();

extern const Screen instructions_screen;
