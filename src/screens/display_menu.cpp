#include "screens/display_menu.h"

#include "audio/audio.h"
#include "shell/controls.h"
#include "shell/display.h"
#include "shell/game.h"
#include "shell/in_effect.h"
#include "shell/screen.h"

EntryList display_menu_list;

namespace {

enum { ROW_FULL_SCREEN, ROW_SCALE, ROW_LOW_CPU, ROWS };

// Escape was pressed: the screen ends once what it changed is open.
bool leaving = false;
bool left_latch = false;
bool right_latch = false;
// The display asked for, shown at once and opened once every key is let go: a new display
// takes the keyboard's focus away and back, and a key still held then would seem pressed anew.
bool full_screen_wanted = true;
int scale_wanted = SCALE_DEFAULT;

bool any_key_held() {
    return menu_choose_held() || menu_left_held() || menu_right_held() || menu_up_held() ||
           menu_down_held() || menu_back_held();
}

void open_what_is_wanted() {
    if (scale_wanted != window_scale_in_use()) {
        set_window_scale(scale_wanted);
        save_preference(PREF_SCALE);
    }
    if (full_screen_wanted != full_screen_in_use()) {
        show_full_screen(full_screen_wanted);
        // A window refused keeps the display that was; the file keeps what is shown.
        full_screen_wanted = full_screen_in_use();
        save_preference(PREF_FULL_SCREEN);
    }
}

// Space, Left or Right on a row; step is -1 or 1 for the scale, and changes the others either way.
void change(int step) {
    switch (display_menu_list.cursor) {
    case ROW_FULL_SCREEN:
        full_screen_wanted = !full_screen_wanted;
        break;
    case ROW_SCALE:
        if (scale_wanted + step < SCALE_MIN || scale_wanted + step > SCALE_MAX)
            return;
        scale_wanted += step;
        break;
    default:
        set_low_cpu(!low_cpu_in_use());
        save_preference(PREF_LOW_CPU);
        break;
    }
    play_sound(SND_SELECT, 1000);
}

void enter() {
    keep_music(MUS_CALM);
    leaving = false;
    left_latch = right_latch = true;
    full_screen_wanted = full_screen_in_use();
    scale_wanted = window_scale_in_use();
    enter_list(display_menu_list, ROWS, display_menu_list.cursor);
}

bool pending() {
    return scale_wanted != window_scale_in_use() || full_screen_wanted != full_screen_in_use();
}

bool is_done() {
    return leaving && !pending();
}

void update() {
    const ListInput in = read_list(display_menu_list);
    if (in.chosen)
        change(1);
    if (pressed_afresh(left_latch, menu_left_held()))
        change(-1);
    if (pressed_afresh(right_latch, menu_right_held()))
        change(1);
    if (!any_key_held())
        open_what_is_wanted();
    leaving = leaving || in.back;
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Display");
    draw_list(display_menu_list, {full_screen_wanted ? "Full screen" : "Window",
                                  "Window scale: " + std::to_string(scale_wanted),
                                  std::string("Low CPU: ") + (low_cpu_in_use() ? "on" : "off")});
    draw_note_line("Space, Left, Right: change", 110);
    draw_write_problem();
}

} // namespace

const Screen display_menu_screen = {enter, is_done, update, draw};
