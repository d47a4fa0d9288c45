// Online: hosting a game, or joining one by its room code, among the games on this network, or by
// address. Under the entries, why the last of them came back here, when something went wrong.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

#include <string>

enum OnlineEntry { ONLINE_HOST, ONLINE_CODE, ONLINE_NETWORK, ONLINE_ADDRESS, ONLINE_COUNT };

extern EntryList online_menu_list;
// The entry chosen, once the screen is done; ONLINE_COUNT when it went back.
extern OnlineEntry online_menu_choice;
// What went wrong last, in a line or two, shown until the next choice: the host could not be
// opened, the other machine went.
extern std::string online_menu_note;

extern const Screen online_menu_screen;
