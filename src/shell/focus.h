// Whether the game's window has the keyboard focus. A player who turns to another window leaves
// the match paused and the music quiet until they come back.
#pragma once

// Asks once a tick (the screen loop calls it); quiets the music when the focus goes and brings
// it back when the focus returns.
void poll_window_focus();
// As the last poll found it; true where no window can lose it (the library's own full screen,
// which holds the keyboard, or no display at all).
bool window_has_focus();

// Replaces the question put to the X server, for tests; nullptr asks the server again.
void set_focus_backend(bool (*has_focus)());
