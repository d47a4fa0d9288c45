// Where the game keeps its files in a home, as the desktop's base folders have it, and where the
// player's own folders are, as the desktop's user folders have them.
#pragma once

#include <sys/types.h>

#include <string>

// $VARIABLE/pellmarsh, or ~/FALLBACK/pellmarsh when the variable is unset, empty or relative
// (which the base folders' rules say to ignore); "" when there is no home either.
std::string xdg_game_folder(const char *variable, const char *fallback);

// The player's folder for videos: XDG_VIDEOS_DIR as $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs) gives it, else ~/Videos; "" when there is no home either. The file
// is read here by its rules rather than through xdg-user-dir, a shell script that runs the file
// as a shell would and answers the home itself for a folder the file does not name.
std::string user_videos_folder();

// Makes the folder and any missing folder above it (mode 0700 unless told otherwise: private
// to the player, as the base folders' rules ask); false with what is wrong.
bool make_folders(const std::string &dir, std::string &error, mode_t mode = 0700);
