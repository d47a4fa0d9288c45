// The preferences the game plays with: taken from the configuration file at start-up where the
// command line does not say otherwise, changed by the menus at any moment, and saved from here.
#pragma once

#include "shell/options.h"
#include "shell/preferences.h"

// What the run plays with: the command line's choices, and the file's preferences where the
// command line made none. A choice made on the command line is this run's alone.
Settings settings_with(const Settings &command_line, const Preferences &file);

// The sound's volumes, the palette and the Computer menu's level from now on; the display's
// come to open_display through settings_with.
void use_preferences(const Preferences &p);

// The preferences as the game plays with them now.
Preferences preferences_in_effect();

// The level the Computer menu's highlight starts on: the one last chosen.
void remember_computer_level(ComputerLevel level);

// Writes entry e into the configuration file as the game plays with it now; false, with
// config_write_problem saying why, when the file cannot be written.
bool save_preference(PreferenceEntry e);
