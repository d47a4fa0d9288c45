#pragma once

// Files the game's window under the class pellmarsh / Pellmarsh rather than the library's own,
// so that a desktop matches it with the menu entry. Takes effect at the next set_gfx_mode.
void set_window_class();
