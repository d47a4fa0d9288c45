#include "screens/title_menu.h"

#include "audio/audio.h"
#include "screens/fit_text.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/pads.h"

#include <string>

int menu_cursor = MENU_START;
int menu_countdown = 0;
bool menu_up_latch = false;
bool menu_down_latch = false;
bool menu_select_latch = false;

struct MenuRow {
    const char *text;
    const char *highlighted;
    int y;
};

static const MenuRow MENU_ROWS[MENU_ENTRY_COUNT] = {
    {"Start", "START", 60},
    {"Instructions", "INSTRUCTIONS", 72},
    {"Exit", "EXIT", 84},
};

// Below this count the entries are hidden and only the title shows.
constexpr int MENU_TITLE_ONLY_BELOW = 10;

// Once a second the menu looks for pads plugged in or pulled out: a pad shows up while the
// player still looks at the menu, and a look that finds nothing costs a few failed opens.
constexpr int PAD_LOOK_TICKS = TICK_RATE;
static int ticks_to_pad_look = 0;

// Which pads are there, below the entries in a quieter grey than the highlight's.
constexpr int PADS_LINE_Y = 216;
constexpr int PADS_LINE_GREY = 160;
static std::string pads_text;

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

static void list_pads() {
    std::vector<PadListing> pads;
    for (int pad = 0; pad < pad_count(); ++pad)
        if (pad_present(pad))
            pads.push_back({pad + 1, pad_name(pad)});
    pads_text = pads_line(pads);
}

static const char *(*menu_note)() = nullptr;
// The note's two lines at most, above where the pads are listed.
constexpr int NOTE_Y = 190;
constexpr int NOTE_LINE_SPACING = 10;

static void draw_note(const char *note) {
    const std::string text = note;
    const size_t newline = text.find('\n');
    textout_centre_ex(back_buffer, font, text.substr(0, newline).c_str(), FIELD_W / 2, NOTE_Y,
                      col_white, -1);
    if (newline != std::string::npos)
        textout_centre_ex(back_buffer, font, text.substr(newline + 1).c_str(), FIELD_W / 2,
                          NOTE_Y + NOTE_LINE_SPACING, col_white, -1);
}

void set_menu_note(const char *(*note)()) {
    menu_note = note;
}

void move_menu_cursor(unsigned step) {
    menu_cursor = static_cast<int>((static_cast<unsigned>(menu_cursor) + step) % MENU_ENTRY_COUNT);
    play_sound(SND_SELECT, 1000);
}

void draw_menu_entry(int grey, const char *text, int y, int background) {
    textout_ex(back_buffer, font, text, MENU_TEXT_X, y, makecol(grey, grey, grey), background);
}

static void enter() {
    // Between matches: the one time a pad plugged in during a match can be taken in.
    refresh_pads();
    ticks_to_pad_look = PAD_LOOK_TICKS;
    list_pads();
    menu_countdown = 0;
    play_music(MUS_CALM);
    menu_confirmed = false;
    menu_cursor = MENU_START;
    // Keys still held from the previous screen must be let go before they act here.
    menu_up_latch = true;
    menu_down_latch = true;
    menu_select_latch = true;
    esc_was_down = true;
    instructions_chosen = false;
}

static bool is_done() {
    return (quit_requested || menu_confirmed) && menu_countdown == 0;
}

static void choose() {
    switch (menu_cursor) {
    case MENU_START:
        menu_confirmed = true;
        menu_countdown = MENU_CONFIRM_TICKS;
        play_sound(SND_BLIP, 1000);
        break;
    case MENU_INSTRUCTIONS:
        menu_confirmed = true;
        menu_countdown = MENU_CONFIRM_TICKS;
        play_sound(SND_BLIP, 1000);
        instructions_chosen = true;
        break;
    default:
        quit_requested = true;
        play_sound(SND_BLIP, 1000);
        menu_countdown = MENU_CONFIRM_TICKS;
        break;
    }
}

static void update() {
    // While a choice blinks, the menu is deaf to every key and button.
    if (menu_countdown > 0) {
        if (--menu_countdown == MENU_MUSIC_STOP_AT)
            stop_music();
        return;
    }
    if (pressed_afresh(esc_was_down, menu_back_held()))
        quit_requested = true;
    if (pressed_afresh(menu_up_latch, menu_up_held()))
        move_menu_cursor(2);
    if (pressed_afresh(menu_down_latch, menu_down_held()))
        move_menu_cursor(1);
    // A choice leaves this latch alone: the countdown already keeps a second press out.
    if (menu_choose_held()) {
        if (!menu_select_latch)
            choose();
    } else {
        menu_select_latch = false;
    }
    // After the keys and buttons are read: a new look starts the pads from what they hold.
    if (--ticks_to_pad_look <= 0) {
        refresh_pads();
        ticks_to_pad_look = PAD_LOOK_TICKS;
    }
    list_pads();
}

static void draw() {
    clear_to_color(back_buffer, col_black);
    textout_centre_ex(back_buffer, font, "Pellmarsh", FIELD_W / 2, 20, col_white, -1);
    if (const char *note = menu_note ? menu_note() : nullptr)
        draw_note(note);
    if (menu_countdown >= 1 && menu_countdown < MENU_TITLE_ONLY_BELOW)
        return;
    // Anything but Start or Instructions under the cursor highlights Exit.
    int highlighted =
        menu_cursor == MENU_START || menu_cursor == MENU_INSTRUCTIONS ? menu_cursor : MENU_EXIT;
    for (int i = 0; i < MENU_ENTRY_COUNT; ++i) {
        const MenuRow &row = MENU_ROWS[i];
        if (i != highlighted)
            draw_menu_entry(255, row.text, row.y, -1);
        else if (menu_countdown % 2 == 0)
            draw_menu_entry(GREY_DIM, row.highlighted, row.y, makecol(255, 255, 255));
    }
    textout_centre_ex(back_buffer, font, pads_text.c_str(), FIELD_W / 2, PADS_LINE_Y,
                      makecol(PADS_LINE_GREY, PADS_LINE_GREY, PADS_LINE_GREY), -1);
}

const Screen title_menu_screen = {enter, is_done, update, draw};
