// Games on this network: the games hosted on this network that wait for a player, found by the
// local network's search, asked again every second while the screen is up; the list follows what
// answers, the highlight staying on the game it was on. A choice joins it.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

#include <cstdint>
#include <string>
#include <vector>

extern EntryList lan_games_list;
// The address chosen ("192.168.1.20"), once the screen is done; "" when it went back.
extern std::string lan_games_choice;
// Where the search asks, on which port: the local network's broadcast addresses and the game's
// own port unless set otherwise (a test asks 127.0.0.1 alone).
extern std::vector<uint32_t> (*lan_games_targets)();
extern uint16_t lan_games_port;

extern const Screen lan_games_screen;
