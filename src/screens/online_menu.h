// Online: hosting a game, or joining one by its room code, on the local network or by address.
// Until online play is reached from the menus, each entry says how to start it from a terminal.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

extern EntryList online_menu_list;

extern const Screen online_menu_screen;
