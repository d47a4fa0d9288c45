/*
 * Moves preferences between the configuration file and the modules that play with them. At
 * start-up settings_with merges the display choices and use_preferences hands out the rest;
 * preferences_in_effect later gathers them all back for saving. Just the Computer menu's level is
 * stored here.
 */
#include "shell/in_effect.h"

#include "audio/audio.h"
#include "shell/config_file.h"
#include "shell/display.h"
#include "shell/palette.h"
#include "shell/screen.h"

namespace {

ComputerLevel computer_level_remembered = ComputerLevel::Normal;

} // namespace

Settings settings_with(const Settings &command_line, const Preferences &file) {
    Settings s = command_line;
    if (!s.display_chosen) {
        s.windowed = !file.full_screen;
        s.scale = file.window_scale;
    }
    // --low-cpu only ever turns it on.
    s.low_cpu = s.low_cpu || file.low_cpu;
    return s;
}

void use_preferences(const Preferences &p) {
    set_music_volume(p.music_volume);
    set_effects_volume(p.effects_volume);
    use_palette(p.palette);
    computer_level_remembered = p.computer;
}

Preferences preferences_in_effect() {
    Preferences p;
    p.music_volume = music_volume();
    p.effects_volume = effects_volume();
    p.full_screen = full_screen_in_use();
    p.window_scale = window_scale_in_use();
    p.low_cpu = low_cpu_in_use();
    p.palette = palette_in_use();
    p.computer = computer_level_remembered;
    return p;
}

void remember_computer_level(ComputerLevel level) {
    computer_level_remembered = level;
}

bool save_preference(PreferenceEntry e) {
    // The value written comes from a fresh snapshot, not from the caller, so a menu must apply a
    // change before it saves the entry.
    return write_config_changes({preference_change(preferences_in_effect(), e)});
}
