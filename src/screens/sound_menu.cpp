/*
 * Sets the two volumes with immediate effect. update reads the list for the row and for going
 * back, then passes fresh presses of Left and Right to step_volume, which changes, plays and saves
 * the level. No volume is held here: draw asks the audio code for both each time.
 */
#include "screens/sound_menu.h"

#include "audio/audio.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/in_effect.h"

EntryList sound_menu_list;

namespace {

// The order of the lines in draw.
enum { ROW_MUSIC, ROW_EFFECTS, ROWS };

bool done = false;
bool left_latch = false;
bool right_latch = false;

// One step of the volume on the highlighted row, heard at once: the music plays on louder or
// softer, and an effect plays at the new level.
void step_volume(int step) {
    const bool music = sound_menu_list.cursor == ROW_MUSIC;
    const int now = music ? music_volume() : effects_volume();
    const int next = now + step;
    // At either end nothing happens, neither sound nor save: a step up from VOLUME_LEVELS is
    // refused.
    if (next < 0 || next > VOLUME_LEVELS)
        return;
    if (music) {
        set_music_volume(next);
    } else {
        set_effects_volume(next);
        play_sound(SND_SELECT, 1000);
    }
    save_preference(music ? PREF_MUSIC : PREF_EFFECTS);
}

void enter() {
    keep_music(MUS_CALM);
    done = false;
    // Set as if held, so a key still down from the previous screen changes no volume until it is
    // let go and pressed again.
    left_latch = right_latch = true;
    enter_list(sound_menu_list, ROWS, sound_menu_list.cursor);
}

bool is_done() {
    return done;
}

void update() {
    // Only going back ends the screen; a choice is ignored.
    done = read_list(sound_menu_list).back;
    if (pressed_afresh(left_latch, menu_left_held()))
        step_volume(-1);
    if (pressed_afresh(right_latch, menu_right_held()))
        step_volume(1);
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Sound");
    draw_list(sound_menu_list, {"Music: " + std::to_string(music_volume()),
                                "Effects: " + std::to_string(effects_volume())});
    draw_note_line("Left and Right: softer and louder", 100);
    draw_write_problem();
}

} // namespace

const Screen sound_menu_screen = {enter, is_done, update, draw};
