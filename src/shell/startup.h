#pragma once

#include "shell/options.h"

// Brings up the graphics library, the sound system (unless muted), input, the 45 Hz timer, the
// display (full screen or a window, as the settings say), the close button, the colours and
// back_buffer. The sound and music files are left for the screen loop to load, one a pass, and
// for the first play_music or play_sound to finish. Ends the process with status 1 if there is
// no display to use, or by a stop signal that came before the display opened.
void init_program(const Settings &settings = Settings{});

// The timer callback: counts one pending tick, and wakes a loop waiting for it with low_cpu.
void tick_handler();
