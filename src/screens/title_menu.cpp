#include "screens/title_menu.h"

#include "audio/audio.h"
#include "screens/fit_text.h"
#include "shell/config_file.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/pads.h"
#include "shell/palette.h"

#include <string>

EntryList title_menu_list;
int menu_countdown = 0;
MenuEntry menu_choice = MENU_ENTRY_COUNT;

namespace {

struct MenuRow {
    MenuEntry entry;
    const char *text;
};

const MenuRow ALL_ROWS[] = {
    {MENU_START, "Start"},     {MENU_COMPUTER, "Computer"}, {MENU_ONLINE, "Online"},
    {MENU_REPLAYS, "Replays"}, {MENU_OPTIONS, "Options"},   {MENU_INSTRUCTIONS, "Instructions"},
    {MENU_EXIT, "Exit"},
};
const MenuRow ONLINE_ROWS[] = {
    {MENU_START, "Start"},
    {MENU_INSTRUCTIONS, "Instructions"},
    {MENU_EXIT, "Exit"},
};

const MenuRow *rows = ALL_ROWS;
int row_count = MENU_ENTRY_COUNT;

// Below this count the entries are hidden and only the title shows.
constexpr int MENU_TITLE_ONLY_BELOW = 10;

// Once a second the menu looks for pads plugged in or pulled out: a pad shows up while the
// player still looks at the menu, and a look that finds nothing costs a few failed opens.
constexpr int PAD_LOOK_TICKS = TICK_RATE;
int ticks_to_pad_look = 0;

// Which pads are there, below the entries in a quieter grey than the highlight's.
constexpr int PADS_LINE_Y = 216;
std::string pads_text;

// The configuration file's problems, between the entries and the note, and under them why the
// last change could not be written: the Computer menu, which writes its level, leads straight on
// into a match, and this is where its player comes back to.
constexpr int PROBLEMS_LINE_Y = 160;
constexpr int WRITE_PROBLEM_Y = 170;
constexpr int WRITE_PROBLEM_BOTTOM = 189;

void list_pads() {
    std::vector<PadListing> pads;
    for (int pad = 0; pad < pad_count(); ++pad)
        if (pad_present(pad))
            pads.push_back({pad + 1, pad_name(pad)});
    pads_text = pads_line(pads);
}

MenuNote (*menu_note)() = nullptr;
// The note's two lines at most, above where the pads are listed.
constexpr int NOTE_Y = 190;

// Lines of text from y down, NOTE_LINE_SPACING apart, centred, in white: `lines` of them at most.
void draw_note(const char *note, int y, int lines) {
    std::string text = note;
    for (int line = 0; line < lines; ++line, y += NOTE_LINE_SPACING) {
        const size_t newline = text.find('\n');
        textout_centre_ex(back_buffer, font, text.substr(0, newline).c_str(), FIELD_W / 2, y,
                          col_white, -1);
        if (newline == std::string::npos)
            return;
        text.erase(0, newline + 1);
    }
}

void enter() {
    // Between matches: the one time a pad plugged in during a match can be taken in.
    refresh_pads();
    ticks_to_pad_look = PAD_LOOK_TICKS;
    list_pads();
    menu_countdown = 0;
    play_music(MUS_CALM);
    menu_confirmed = false;
    menu_choice = MENU_ENTRY_COUNT;
    // Keys still held from the previous screen must be let go before they act here; a choice
    // leaves the select latch alone, since the countdown already keeps a second press out.
    enter_list(title_menu_list, row_count, 0, false);
    instructions_chosen = false;
}

bool is_done() {
    return (quit_requested || menu_confirmed) && menu_countdown == 0;
}

void choose() {
    const MenuEntry entry = title_menu_entry(title_menu_list.cursor);
    menu_countdown = MENU_CONFIRM_TICKS;
    menu_choice = entry;
    if (entry == MENU_EXIT) {
        quit_requested = true;
        return;
    }
    menu_confirmed = true;
    instructions_chosen = entry == MENU_INSTRUCTIONS;
}

void update() {
    // While a choice blinks, the menu is deaf to every key and button.
    if (menu_countdown > 0) {
        if (--menu_countdown == MENU_MUSIC_STOP_AT)
            stop_music();
        return;
    }
    const ListInput in = read_list(title_menu_list);
    if (in.back)
        quit_requested = true;
    if (in.chosen)
        choose();
    // After the keys and buttons are read: a new look starts the pads from what they hold.
    if (--ticks_to_pad_look <= 0) {
        refresh_pads();
        ticks_to_pad_look = PAD_LOOK_TICKS;
    }
    list_pads();
}

void draw() {
    clear_to_color(back_buffer, col_black);
    draw_title("Pellmarsh");
    const MenuNote note = menu_note ? menu_note() : MenuNote{};
    if (note.note)
        draw_note(note.note, NOTE_Y, 2);
    if (menu_countdown >= 1 && menu_countdown < MENU_TITLE_ONLY_BELOW)
        return;
    // A row's gap under the last entry.
    if (note.under_entries)
        draw_note(note.under_entries, FIRST_ENTRY_Y + ENTRY_SPACING * (row_count + 1), 2);
    for (int i = 0; i < row_count; ++i) {
        if (i != title_menu_list.cursor)
            draw_entry(rows[i].text, i, false);
        else if (menu_countdown % 2 == 0)
            draw_entry(rows[i].text, i, true);
    }
    const std::string problems = problems_line(config_problem_count(), config_file_name());
    if (!problems.empty())
        textout_centre_ex(back_buffer, font, problems.c_str(), FIELD_W / 2, PROBLEMS_LINE_Y,
                          col_white, -1);
    if (!config_write_problem().empty())
        draw_notes({config_write_problem()}, WRITE_PROBLEM_Y, WRITE_PROBLEM_BOTTOM);
    draw_note_line(pads_text, PADS_LINE_Y);
}

} // namespace

MenuEntry title_menu_entry(int row) {
    return row >= 0 && row < row_count ? rows[row].entry : MENU_EXIT;
}

void use_online_title_menu(bool online) {
    rows = online ? ONLINE_ROWS : ALL_ROWS;
    row_count = online ? static_cast<int>(std::size(ONLINE_ROWS)) : MENU_ENTRY_COUNT;
}

std::string pads_line(const std::vector<PadListing> &pads) {
    if (pads.empty())
        return "no game pads";
    const std::string prefix = pads.size() == 1 ? "pad " : "pads: ";
    const std::string after_number = pads.size() == 1 ? ": " : " ";
    const std::string between = ", ";
    size_t fixed = prefix.size() + between.size() * (pads.size() - 1);
    std::vector<std::string> names;
    for (const PadListing &p : pads) {
        fixed += std::to_string(p.number).size() + after_number.size();
        names.push_back(p.name);
    }
    shorten_to_fit(names, fixed < LINE_CHARS ? LINE_CHARS - fixed : 0);
    std::string line = prefix;
    for (size_t i = 0; i < pads.size(); ++i) {
        if (i > 0)
            line += between;
        line += std::to_string(pads[i].number);
        if (!names[i].empty())
            line += after_number + names[i];
    }
    return line;
}

std::string problems_line(int problems, const std::string &file_name) {
    if (problems == 0)
        return "";
    std::string line = std::to_string(problems) + (problems == 1 ? " problem" : " problems") +
                       " in " + file_name + ": see Options";
    // A long name of the user's own choosing (--config) gives way first.
    if (line.size() > LINE_CHARS)
        line = std::to_string(problems) + (problems == 1 ? " problem" : " problems") +
               " in the settings: see Options";
    return line;
}

void set_menu_note(MenuNote (*note)()) {
    menu_note = note;
}

const Screen title_menu_screen = {enter, is_done, update, draw};
