// What every part of the game shares: the field, the tick rate, the drawing surface, the
// colours made at start-up, the tick counter and the flags that screens leave for the flow.
#pragma once

#include "core/core.h"

#include <allegro.h>

#include <atomic>

constexpr int DISPLAY_W = 640;
constexpr int DISPLAY_H = 480;
constexpr int COLOR_DEPTH = 32;
constexpr int GREY_DIM = 100;

// Every screen draws here; the loop stretches it onto the display once per pass.
extern BITMAP *back_buffer;

extern int col_red;
extern int col_black;
extern int col_white;
extern int col_blue;
extern int col_green;
// Makes the five colours above; they depend on the pixel format of the display mode, so the
// display makes them again whenever its mode changes.
void make_colours();

// Logic ticks not yet run. The timer thread adds, the main thread takes away.
extern std::atomic<int> pending_ticks;

extern bool quit_requested;
extern bool esc_was_down;
extern bool instructions_chosen;
extern bool menu_confirmed;
extern bool match_over;
// Set when the window manager asks the window to close; every screen loop and the flow end.
extern std::atomic<bool> close_requested;
