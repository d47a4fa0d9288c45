// The intro card: "tovalune presents" until time runs out, a key or the left button.
#pragma once

#include "shell/screen.h"

constexpr int INTRO_TICK_LIMIT = 120;

extern int intro_ticks;
extern bool intro_over;

extern const Screen intro_screen;
