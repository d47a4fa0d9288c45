// Where the game keeps its files in a home, as the desktop's base folders have it.
#pragma once

#include <string>

// $VARIABLE/pellmarsh, or ~/FALLBACK/pellmarsh when the variable is unset, empty or relative
// (which the base folders' rules say to ignore); "" when there is no home either.
std::string xdg_game_folder(const char *variable, const char *fallback);

// Makes the folder and any missing folder above it (mode 0700, private to the player as the base
// folders' rules ask); false with what is wrong.
bool make_folders(const std::string &dir, std::string &error);
