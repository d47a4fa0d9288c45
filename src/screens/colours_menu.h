// Colours: the usual ones, or a palette that players with protanopia, deuteranopia or
// tritanopia can tell apart; it takes effect at once and is kept in the configuration file.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

extern EntryList colours_menu_list;

extern const Screen colours_menu_screen;
