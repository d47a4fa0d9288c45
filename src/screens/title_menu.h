// The title menu: the hub the program returns to. A choice blinks for 40 ticks before it acts.
#pragma once

#include "shell/screen.h"

#include <string>
#include <vector>

enum MenuEntry { MENU_START = 0, MENU_INSTRUCTIONS = 1, MENU_EXIT = 2, MENU_ENTRY_COUNT = 3 };

constexpr int MENU_CONFIRM_TICKS = 40;
constexpr int MENU_MUSIC_STOP_AT = 10;
constexpr int MENU_TEXT_X = 100;

extern int menu_cursor;
extern int menu_countdown;
extern bool menu_up_latch;
extern bool menu_down_latch;
extern bool menu_select_latch;

// step 2 moves up, 1 moves down, both modulo the three entries.
void move_menu_cursor(unsigned step);
void draw_menu_entry(int grey, const char *text, int y, int background);

// A pad as the menu's pads line names it: its number, from 1, and its device's name.
struct PadListing {
    int number;
    std::string name;
};
// The menu's line of which pads are there, fitted to the width of the field.
std::string pads_line(const std::vector<PadListing> &pads);

// A line of the wiring's own under the entries, asked for at every frame (online play: who the
// game waits for or is joined to); nullptr, or a function giving nullptr, for none.
void set_menu_note(const char *(*note)());

extern const Screen title_menu_screen;
