// Joining a game: a line of what the join waits for (the lobby, the way to the host, the host's
// hello), stepped once a tick so that the screen goes on drawing, and Escape to give up. A join
// that fails says why in a line or two, and Escape goes back.
#pragma once

#include "net/joining.h"
#include "shell/screen.h"

// The join in hand: whoever runs the screen starts it, the screen steps it. Once the screen is
// done, its phase says whether it joined.
extern Joining joining;
// The title, as the screen that led here names itself.
extern const char *joining_title;

extern const Screen joining_screen;
