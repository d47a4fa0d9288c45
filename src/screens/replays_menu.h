// Replays: the matches kept, newest first, a line each with when it ended, the scores and who
// played each side; a file that cannot be read says why instead. A choice is watched.
#pragma once

#include "match/replay_shelf.h"
#include "screens/entry_list.h"
#include "shell/screen.h"

#include <string>
#include <vector>

// The list's line for a kept match, in the field's width: "2027-01-02 20:31 12:7 p1 v hard", the
// moment in local time.
std::string replay_line(const KeptReplay &r);

// A kept match's moment in local time, as the list shows it, in strftime's format.
std::string local_time_text(long long unix_ms, const char *format);

// What the screen lists from its next enter on, newest first.
void set_kept_replays(const std::vector<KeptReplay> &kept);

extern EntryList replays_menu_list;
// Where the highlight starts at the next enter: the newest, or the one last watched.
extern int replays_menu_start;
// The entry chosen, once the screen is done; -1 when it went back.
extern int replays_menu_choice;

extern const Screen replays_menu_screen;
