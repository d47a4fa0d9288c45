// A column of entries under a title, as the title menu shows them and every screen reached from
// it: Up and Down move the highlight, round from the last entry to the first, Space chooses and
// Escape goes back; on any pad the stick or d-pad moves, the first button or Start chooses and
// the second goes back. A key held as the list opens acts only once let go and pressed again.
// The entry under the highlight shows in capitals, grey on a white box.
#pragma once

#include <string>
#include <vector>

constexpr int TITLE_Y = 20;
constexpr int ENTRY_X = 100;
constexpr int FIRST_ENTRY_Y = 60;
constexpr int ENTRY_SPACING = 12;
// Lines below the entries that say something (a problem, what a key is for), a line each.
constexpr int NOTE_LINE_SPACING = 10;

struct EntryList {
    int count = 0;
    int cursor = 0;
    bool up_latch = false;
    bool down_latch = false;
    bool select_latch = false;
    // A screen that stays up after a choice takes one choice per press. The title menu, whose
    // countdown keeps every key out after a choice, leaves its select latch to the key alone:
    // held through the countdown, Space chooses again.
    bool choice_latched = true;
    // The first entry shown, and how many are: a list longer than the screen scrolls with the
    // highlight. 0 rows shows them all.
    int top = 0;
    int rows = 0;
    // Where the entries' left edge stands: lines wider than the room right of ENTRY_X start
    // further left.
    int x = ENTRY_X;
};

// What a tick's keys did: both may happen in one tick.
struct ListInput {
    bool back = false;
    bool chosen = false;
};

// On entering the screen: the highlight on `cursor`, every key and button still held (Escape
// too, through esc_was_down) to be let go before it acts.
void enter_list(EntryList &list, int count, int cursor, bool choice_latched = true);
// One tick's keys, read in this order: Escape, Up, Down, Space. A move plays SND_SELECT, a choice
// SND_BLIP; going back plays nothing.
ListInput read_list(EntryList &list);
// Moves the highlight by step modulo the entries (count - 1 moves up), with its sound.
void move_list_cursor(EntryList &list, unsigned step);

// The screen's title, centred at the top.
void draw_title(const char *title);
// One entry at its row of the list (from FIRST_ENTRY_Y), highlighted or not; a highlight shows
// the text in capitals.
void draw_entry(const std::string &text, int row, bool highlighted, int x = ENTRY_X);
// The entries a list shows, each at its row, the one under the cursor highlighted.
void draw_list(const EntryList &list, const std::vector<std::string> &texts);
// A line under the entries, centred, in the note colour, its top at y.
void draw_note_line(const std::string &text, int y);
// Lines of text from y down, NOTE_LINE_SPACING apart, centred, each wrapped to the field's
// width, in white; as many as fit above `bottom`.
void draw_notes(const std::vector<std::string> &lines, int y, int bottom = 232);
// The reason the last change could not be written to the configuration file, under the
// entries of a screen that writes one; nothing when the last write worked.
void draw_write_problem();
// The text in capitals, as a highlight shows it.
std::string capitals(const std::string &text);
// The text cut into lines of the field's width at most, at spaces where it can.
std::vector<std::string> wrapped(const std::string &text);
