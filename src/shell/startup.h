#pragma once

// Brings up the graphics library, sound and music, input, the 45 Hz timer, the display mode,
// the colours and back_buffer. Ends the process with status 1 if there is no display to use.
void init_program();

// The timer callback: counts one pending tick and nothing else.
void tick_handler();

// Makes the five shared colours; they depend on the pixel format of the display mode.
void make_colours();
