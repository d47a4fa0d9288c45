// A replay chosen from the list, its line under the title: "Watch" plays it as --replay does,
// "Save as video" writes it into the player's videos folder, which shows under the entries while
// it is highlighted; Escape goes back to the list.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

#include <string>

enum ReplayAction { REPLAY_WATCH, REPLAY_SAVE_VIDEO, REPLAY_ACTION_COUNT };

// Its highlight stays where it was from one enter to the next: on Save as video after a video,
// until whoever opens the screen for another replay puts it back on Watch.
extern EntryList replay_actions_list;
// The entry chosen, once the screen is done; REPLAY_ACTION_COUNT when it went back.
extern ReplayAction replay_actions_choice;

// The line of the replay the screen is for, under its title, as the list showed it.
void set_replay_actions_line(const std::string &line);

extern const Screen replay_actions_screen;
