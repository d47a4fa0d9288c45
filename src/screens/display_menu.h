// Display: full screen or the window, the window's scale from 1 to 4, and Low CPU; each change
// takes effect at once, as F11 does, and is kept in the configuration file.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

extern EntryList display_menu_list;

extern const Screen display_menu_screen;
