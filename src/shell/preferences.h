// What the configuration file keeps besides the controls: the sound's volumes, the display, the
// colours and the computer's level. One table says, for each, where the file keeps it, what it
// takes and how it is written, so that reading, printing and the menus' writing agree.
#pragma once

#include "shell/config_text.h"
#include "shell/options.h"
#include "shell/palette.h"

#include <string>
#include <vector>

struct Preferences {
    int music_volume;
    int effects_volume;
    bool full_screen;
    int window_scale;
    bool low_cpu;
    PaletteKind palette;
    // The level last chosen on the Computer menu: where its highlight starts.
    ComputerLevel computer;
};

// Today's sound, full screen with a window of twice the field for F11, every frame drawn, the
// usual colours, the normal computer.
Preferences default_preferences();
bool operator==(const Preferences &a, const Preferences &b);

enum PreferenceEntry {
    PREF_MUSIC,
    PREF_EFFECTS,
    PREF_FULL_SCREEN,
    PREF_SCALE,
    PREF_LOW_CPU,
    PREF_PALETTE,
    PREF_COMPUTER,
    PREF_COUNT
};

// Where the file keeps entry e and what it says for it with these preferences.
ConfigChange preference_change(const Preferences &p, PreferenceEntry e);

// Whether a section, brackets and all, is one of these preferences'.
bool is_preference_section(const std::string &section);
// Reads the preferences' sections of the configuration text set last (shell/config_text.h): an
// entry that cannot be used keeps its default and is one line in problems, naming `file`.
void read_preference_sections(const std::string &file, Preferences &p,
                              std::vector<std::string> &problems);

// Every preference, a section after another, in the file's format.
std::string format_preferences(const Preferences &p);
