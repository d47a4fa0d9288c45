#include "screens/text_field.h"

#include "audio/audio.h"
#include "screens/entry_list.h"
#include "screens/fit_text.h"
#include "shell/controls.h"
#include "shell/game.h"

#include <cstring>

namespace {

// Keys the key buffer may hold at most in one tick: a paste of a whole line is not lost, a key
// held down for ever cannot hold the tick.
constexpr int TYPED_PER_TICK = 64;

// The field's characters shown at most, from ENTRY_X to the field's right edge.
constexpr size_t CELLS_SHOWN = (FIELD_W - ENTRY_X) / 8;

bool takes(const TextField &f, char c) {
    return c != '\0' && std::strchr(f.characters, c) != nullptr;
}

void type(TextField &f, int typed) {
    const char c = static_cast<char>(f.fold ? f.fold(typed) : typed);
    if (!takes(f, c)) {
        f.problem = std::string(1, static_cast<char>(typed)) + " is never in " + f.what;
        return;
    }
    if (f.text.size() >= f.length_max) {
        f.problem = f.full_line;
        return;
    }
    f.text += c;
    f.slot = f.text.size();
    f.problem.clear();
    play_sound(SND_SELECT, 1000);
}

void erase(TextField &f) {
    if (f.text.empty())
        return;
    f.text.pop_back();
    f.slot = f.text.size();
    f.problem.clear();
    play_sound(SND_SELECT, 1000);
}

// Up (+1) or down (-1) through the characters at the slot; at the next one, not there yet, the
// first step takes the first character or the last.
void step(TextField &f, int by) {
    const int count = static_cast<int>(std::strlen(f.characters));
    if (count == 0)
        return;
    if (f.slot >= f.text.size()) {
        if (f.text.size() >= f.length_max) {
            f.problem = f.full_line;
            return;
        }
        f.text += f.characters[by > 0 ? 0 : count - 1];
        f.slot = f.text.size() - 1;
    } else {
        const int at = static_cast<int>(std::strchr(f.characters, f.text[f.slot]) - f.characters);
        f.text[f.slot] = f.characters[(at + by + count) % count];
    }
    f.problem.clear();
    play_sound(SND_SELECT, 1000);
}

void next(TextField &f) {
    if (f.slot < f.text.size() && f.text.size() < f.length_max)
        f.slot = f.text.size();
}

} // namespace

void enter_field(TextField &f) {
    f.slot = f.text.size();
    f.problem.clear();
    f.up_latch = f.down_latch = f.right_latch = f.erase_latch = f.hand_in_latch = true;
    esc_was_down = true;
    clear_keybuf();
}

FieldInput read_field(TextField &f) {
    FieldInput in;
    in.back = pressed_afresh(esc_was_down, menu_back_held());
    for (int n = 0; n < TYPED_PER_TICK && keypressed(); ++n) {
        const int typed = readkey() & 0xff;
        // Space, Enter and Backspace come as keys, below; arrows and the like bring no character.
        if (typed > ' ' && typed <= '~')
            type(f, typed);
    }
    if (pressed_afresh(f.erase_latch, key_down(KEY_BACKSPACE) || menu_left_held()))
        erase(f);
    if (pressed_afresh(f.up_latch, menu_up_held()))
        step(f, 1);
    if (pressed_afresh(f.down_latch, menu_down_held()))
        step(f, -1);
    if (pressed_afresh(f.right_latch, menu_right_held()))
        next(f);
    if (pressed_afresh(f.hand_in_latch,
                       key_down(KEY_ENTER) || key_down(KEY_ENTER_PAD) || menu_choose_held())) {
        in.handed_in = true;
        play_sound(SND_BLIP, 1000);
    }
    return in;
}

void clear_field(TextField &f) {
    f.text.clear();
    f.slot = 0;
    f.problem.clear();
}

void draw_text_field(const TextField &f) {
    const bool all_fit = f.length_max <= CELLS_SHOWN;
    const size_t cells = all_fit ? f.length_max : std::min(f.text.size() + 1, CELLS_SHOWN);
    // A long text shows its end, where the typing is.
    const size_t first = all_fit || f.text.size() < cells ? 0 : f.text.size() + 1 - cells;
    for (size_t cell = 0; cell < cells; ++cell) {
        const size_t i = first + cell;
        const char c = i < f.text.size() ? f.text[i] : all_fit ? '_' : ' ';
        const int x = ENTRY_X + static_cast<int>(cell) * 8;
        const char glyph[2] = {c, '\0'};
        if (i == f.slot)
            textout_ex(back_buffer, font, glyph, x, FIRST_ENTRY_Y,
                       makecol(GREY_DIM, GREY_DIM, GREY_DIM), makecol(255, 255, 255));
        else
            textout_ex(back_buffer, font, glyph, x, FIRST_ENTRY_Y, col_white, -1);
    }
}

namespace {

constexpr int HINT_Y = 80;
constexpr int PROBLEM_Y = 100;

} // namespace

void draw_field_screen(const char *title, const TextField &field, const char *hint) {
    clear_to_color(back_buffer, col_black);
    draw_title(title);
    draw_text_field(field);
    draw_note_line(hint, HINT_Y);
    if (!field.problem.empty())
        draw_notes({field.problem}, PROBLEM_Y);
}
