// Online play from the menus, for a player who never opens a terminal: the Online screen and the
// roads from it, hosting a game, or joining one by its room code, among the games on this network
// or by address, each into the menu of the game online and back to the Online screen when it is
// left, when the other machine goes, or when a join fails.
#pragma once

#include "app/flow.h"
#include "shell/online_config.h"
#include "shell/options.h"

// What the menus play online with: the command line's choices (--computer plays this machine's
// player), and the lobby of the configuration file, or else the build's.
void offer_online(const Settings &command_line, const OnlineConfig &config);

// The Online screen and what it leads to, until Escape on it. True when the player chose Exit
// on the menu of a game online: the program is to end.
bool go_online(const ScreenSet &screens);
