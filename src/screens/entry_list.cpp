/*
 * Gives menu screens a common list: key handling, scrolling and text drawing. A screen calls
 * enter_list first, then read_list to take input and draw_list to show the result; the cursor and
 * top row kept in EntryList tie these together, and whatever moves the cursor must work out the
 * top again. Notes are wrapped before they are drawn.
 */
#include "screens/entry_list.h"

#include "audio/audio.h"
#include "screens/fit_text.h"
#include "shell/config_file.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/palette.h"

#include <cctype>

namespace {

// The first row shown, moved just enough to keep the highlight in sight.
int first_row_shown(const EntryList &list) {
    if (list.rows <= 0 || list.count <= list.rows)
        return 0;
    if (list.cursor < list.top)
        return list.cursor;
    // With 5 rows and top 0, moving to entry 5 gives top 1, so it becomes the last row shown.
    if (list.cursor >= list.top + list.rows)
        return list.cursor - list.rows + 1;
    return list.top;
}

} // namespace

void enter_list(EntryList &list, int count, int cursor, bool choice_latched) {
    list.count = count;
    list.cursor = cursor;
    list.top = 0;
    list.top = first_row_shown(list);
    list.choice_latched = choice_latched;
    // Latches start set, so a key still held from the previous screen must be let go before it
    // counts.
    list.up_latch = list.down_latch = list.select_latch = true;
    esc_was_down = true;
}

void move_list_cursor(EntryList &list, unsigned step) {
    // An empty list has nowhere to move to, and makes no sound of moving.
    if (list.count <= 0)
        return;
    // Moving up adds count - 1 instead of subtracting, so the sum never goes below zero: of 3
    // entries, (0 + 2) % 3 wraps from the first to the last.
    list.cursor = static_cast<int>((static_cast<unsigned>(list.cursor) + step) %
                                   static_cast<unsigned>(list.count));
    list.top = first_row_shown(list);
    play_sound(SND_SELECT, 1000);
}

ListInput read_list(EntryList &list) {
    ListInput in;
    in.back = pressed_afresh(esc_was_down, menu_back_held());
    if (pressed_afresh(list.up_latch, menu_up_held()))
        move_list_cursor(list, static_cast<unsigned>(list.count - 1));
    if (pressed_afresh(list.down_latch, menu_down_held()))
        move_list_cursor(list, 1);
    if (menu_choose_held()) {
        if (!list.select_latch) {
            in.chosen = true;
            play_sound(SND_BLIP, 1000);
            // Without choice_latched the latch stays open, and a held key chooses again on each
            // read.
            if (list.choice_latched)
                list.select_latch = true;
        }
    } else {
        list.select_latch = false;
    }
    return in;
}

void draw_title(const char *title) {
    textout_centre_ex(back_buffer, font, title, FIELD_W / 2, TITLE_Y, col_white, -1);
}

void draw_entry(const std::string &text, int row, bool highlighted, int x) {
    const int y = FIRST_ENTRY_Y + ENTRY_SPACING * row;
    if (highlighted)
        textout_ex(back_buffer, font, capitals(text).c_str(), x, y,
                   makecol(GREY_DIM, GREY_DIM, GREY_DIM), makecol(255, 255, 255));
    else
        textout_ex(back_buffer, font, text.c_str(), x, y, col_white, -1);
}

void draw_list(const EntryList &list, const std::vector<std::string> &texts) {
    const int shown = list.rows > 0 ? list.rows : list.count;
    for (int row = 0; row < shown && list.top + row < list.count; ++row) {
        const int i = list.top + row;
        draw_entry(texts[static_cast<size_t>(i)], row, i == list.cursor, list.x);
    }
}

void draw_note_line(const std::string &text, int y) {
    textout_centre_ex(back_buffer, font, text.c_str(), FIELD_W / 2, y, col_note_text, -1);
}

void draw_notes(const std::vector<std::string> &lines, int y, int bottom) {
    for (const std::string &line : lines)
        for (const std::string &part : wrapped(line)) {
            // A line that would cross the bottom is left out, with all that follow it.
            if (y + text_height(font) > bottom)
                return;
            textout_centre_ex(back_buffer, font, part.c_str(), FIELD_W / 2, y, col_white, -1);
            y += NOTE_LINE_SPACING;
        }
}

// Low on the screen, where the screens that write leave room for it.
constexpr int WRITE_PROBLEM_Y = 200;

void draw_write_problem() {
    if (!config_write_problem().empty())
        draw_notes({config_write_problem()}, WRITE_PROBLEM_Y);
}

std::string capitals(const std::string &text) {
    std::string out = text;
    // Plain char can be negative, which toupper does not accept in general, hence the cast to
    // unsigned char first.
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> wrapped(const std::string &text) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (rest.size() > LINE_CHARS) {
        // The search may find the space just past a full line, so an exact fit is kept whole. With
        // no usable space the word itself is cut.
        size_t cut = rest.rfind(' ', LINE_CHARS);
        if (cut == std::string::npos || cut == 0)
            cut = LINE_CHARS;
        lines.push_back(rest.substr(0, cut));
        // The space at the cut is dropped: with a limit of 10, "hello world again" becomes
        // "hello", "world" and "again".
        rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(rest);
    return lines;
}
