// Options: Controls, Sound, Display and Colours, and under them each problem the configuration
// file had when the game read it.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

#include <string>
#include <vector>

enum OptionsEntry {
    OPTIONS_CONTROLS,
    OPTIONS_SOUND,
    OPTIONS_DISPLAY,
    OPTIONS_COLOURS,
    OPTIONS_COUNT
};

extern EntryList options_menu_list;
// The entry chosen, once the screen is done; OPTIONS_COUNT when it went back.
extern OptionsEntry options_menu_choice;

// The lines the screen shows of the file's problems: the file once, then each problem as the
// game said it on standard error, without the file's name again.
std::vector<std::string> problem_notes(const std::string &path,
                                       const std::vector<std::string> &problems);

extern const Screen options_menu_screen;
