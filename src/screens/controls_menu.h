// Controls: which player's keys and pad buttons to see and change.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

extern EntryList controls_menu_list;
// The player chosen (0 or 1), once the screen is done; -1 when it went back.
extern int controls_menu_choice;

extern const Screen controls_menu_screen;
