// A line of text to type, as the screens that join a game take a room code or an address: typed
// on the keyboard (Backspace takes the last character away), or chosen with a pad or the arrows
// (up and down through the characters the field takes, right to the next one, left takes the last
// one away). A character the field does not take is refused with a line saying so. Enter, Space
// or a pad's first button hands the text in; Escape or the second button goes back. Keys held as
// the field opens act only once let go, and keys typed on an earlier screen are forgotten.
#pragma once

#include <cstddef>
#include <string>

struct TextField {
    std::string text;
    size_t length_max = 0;
    // The characters taken, in the order up and down step through them.
    const char *characters = "";
    // What a typed letter becomes (capitals for a code); nullptr keeps it as typed.
    int (*fold)(int) = nullptr;
    // What the refusals name: "a room code" in "O is never in a room code", and the line for a
    // character more than length_max.
    const char *what = "";
    const char *full_line = "";
    // The character up and down change: text.size() for the next one, not there yet.
    size_t slot = 0;
    bool up_latch = false;
    bool down_latch = false;
    bool right_latch = false;
    bool erase_latch = false;
    bool hand_in_latch = false;
    // What the last key could not do, for the screen to show; "" when it did what it was for.
    std::string problem;
};

struct FieldInput {
    bool back = false;
    bool handed_in = false;
};

// On entering the screen: the text kept, the next character to choose after it, every key held
// to be let go first, the key buffer emptied.
void enter_field(TextField &field);
// One tick's keys: Escape, then what was typed, Backspace, Up, Down, Right, Left, and Enter or
// Space. A character taken or taken away plays SND_SELECT, handing in SND_BLIP.
FieldInput read_field(TextField &field);
// Empties the field.
void clear_field(TextField &field);
// The field on the row of the first entry, its left edge at ENTRY_X: each character, the one up
// and down change highlighted as an entry is, and when all fit, a '_' for each one still to come.
void draw_text_field(const TextField &field);
// A screen of a field: its title, the field, a line of what to type under it, and what the last
// key could not do.
void draw_field_screen(const char *title, const TextField &field, const char *hint);
