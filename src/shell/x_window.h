#pragma once

// Before a windowed mode of the desktop's size is set: marks the game's window for the window
// manager as one to show full screen, so that when the library maps it the first time it
// appears full screen at once rather than framed first. Unmarked again should that mode be
// refused, so that the window it falls back on is an ordinary one.
void mark_game_window_full_screen(bool full_screen);

// After a windowed mode is set: asks the window manager to show the game's window full screen,
// or no longer, with the desktop standard's state message. Without a window manager the window
// stays where the library put it, at the top left, and is given the keyboard focus itself: no
// grab hands it the keys any more.
void settle_game_window(bool full_screen);

// Gives the game's window its icon, the game's own drawing, in its window manager hints. The
// library rewrites those hints whenever it sets a mode, so this follows every mode set; the
// pixmaps are made once, the first time.
void give_game_window_icon();

// True while F11 or Enter is physically down, as the X server has it. A switch of mode takes the
// keyboard focus away and back, and the library then forgets a key still held: the server's
// autorepeat would bring it back as a fresh press.
bool switch_keys_physically_down();

// True while the keyboard focus is on the game's window, as the X server has it; true when there
// is no window to ask about.
bool game_window_focused();
