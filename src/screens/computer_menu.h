// Computer: Easy, Normal or Hard, with the highlight on the level last chosen. A choice plays a
// match against the computer at that level, and is remembered in the configuration file.
#pragma once

#include "core/core.h"
#include "screens/entry_list.h"
#include "shell/screen.h"

extern EntryList computer_menu_list;
// The level chosen, once the screen is done; Off when it went back.
extern ComputerLevel computer_menu_choice;

extern const Screen computer_menu_screen;
