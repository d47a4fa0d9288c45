// The title menu: the hub the program returns to. A choice blinks for 40 ticks before it acts.
#pragma once

#include "screens/entry_list.h"
#include "shell/screen.h"

#include <string>
#include <vector>

enum MenuEntry {
    MENU_START,
    MENU_COMPUTER,
    MENU_ONLINE,
    MENU_REPLAYS,
    MENU_OPTIONS,
    MENU_INSTRUCTIONS,
    MENU_EXIT,
    MENU_ENTRY_COUNT
};

constexpr int MENU_CONFIRM_TICKS = 40;
constexpr int MENU_MUSIC_STOP_AT = 10;
constexpr int MENU_TEXT_X = ENTRY_X;

// The entries shown, their highlight and latches; the cursor counts the entries shown, which
// title_menu_entry names.
extern EntryList title_menu_list;
extern int menu_countdown;
// The entry chosen, once the countdown has run: the flow reads it. MENU_ENTRY_COUNT for none
// (Escape).
extern MenuEntry menu_choice;

// The entry at a row of the menu as it stands: all seven, or, joined to a game online, Start,
// Instructions and Exit.
MenuEntry title_menu_entry(int row);
// The menu of a game joined online, where the match is the two machines': Start, Instructions
// and Exit only. false gives the menu all its entries again.
void use_online_title_menu(bool online);

// A pad as the menu's pads line names it: its number, from 1, and its device's name.
struct PadListing {
    int number;
    std::string name;
};
// The menu's line of which pads are there, fitted to the width of the field.
std::string pads_line(const std::vector<PadListing> &pads);

// "2 problems in pellmarsh.cfg: see Options": the menu's line for the configuration file's
// problems; "" for none.
std::string problems_line(int problems, const std::string &file_name);

// Lines of the wiring's own, asked for at every frame (online play): under the entries, which side
// this machine plays and where it is found; lower down, above the pads' line, a note of two lines
// at most (who the game waits for or is joined to). Each nullptr for none, as is the function.
struct MenuNote {
    const char *under_entries = nullptr;
    const char *note = nullptr;
};
void set_menu_note(MenuNote (*note)());

extern const Screen title_menu_screen;
