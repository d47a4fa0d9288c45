// One page of how to play, closed by Space or a fresh Escape.
#pragma once

#include "shell/screen.h"

constexpr int INSTRUCTION_PAGES = 7;
constexpr int INSTRUCTION_LINES = 5;

// Only page 0 holds text; the others are room for pages the game does not show.
extern const char *const instructions_pages[INSTRUCTION_PAGES][INSTRUCTION_LINES];
extern int instructions_page;

extern const Screen instructions_screen;
