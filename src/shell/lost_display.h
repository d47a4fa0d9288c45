#pragma once

// When the X server goes away (the session ends, the server restarts), the game writes one line
// naming the display it lost and ends at once with status 1. Xlib's own handler calls exit(),
// whose hooks then shut Allegro down against the dead connection while its threads spin on it.
// Set before allegro_init, so that start-up is covered too.
void end_when_display_lost();
