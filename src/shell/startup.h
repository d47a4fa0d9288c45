#pragma once

#include "shell/options.h"

// Brings up the graphics library, sound and music (unless muted), input, the 45 Hz timer, the
// display (full screen or a window, as the settings say), the close button, the colours and
// back_buffer. Ends the process with status 1 if there is no display to use.
void init_program(const Settings &settings = Settings{});

// The timer callback: counts one pending tick and nothing else.
void tick_handler();
// The timer callback with low_cpu: counts one pending tick and wakes the loop that waits for it.
void tick_and_wake_handler();
