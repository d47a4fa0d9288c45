#pragma once

// After a windowed mode is set: asks the window manager to show the game's window full screen,
// or no longer, with the desktop standard's state message. Without a window manager the window
// stays where the library put it, at the top left, and is given the keyboard focus itself: no
// grab hands it the keys any more.
void settle_game_window(bool full_screen);

// True while F11 or Enter is physically down, as the X server has it. A switch of mode takes the
// keyboard focus away and back, and the library then forgets a key still held: the server's
// autorepeat would bring it back as a fresh press.
bool switch_keys_physically_down();
