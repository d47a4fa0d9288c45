/*
 * Lets one player rebind keys and pad buttons or take the defaults back. player_controls_waiting
 * splits the ticks in two kinds: at -1 the list reads the keys, otherwise wait_for_press does. A
 * press is first tested by key_refusal or button_refusal; one that passes goes through bind, which
 * changes the live bindings, then the file, and ends the wait. Refusals and results land in said,
 * which draw shows under the list.
 */
#include "screens/player_controls.h"

#include "audio/audio.h"
#include "shell/config_file.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/pads.h"

#include <algorithm>

int player_controls_player = 0;
EntryList player_controls_list;
// The action whose new key or button is awaited, or -1 when none is.
int player_controls_waiting = -1;

namespace {

// Both tables are indexed by action number and must keep the order of the ACTION_ values.
const char *const ACTION_LABELS[ACTION_COUNT] = {"Up", "Down", "Left", "Right", "Blast", "Let go"};
const char *const ACTION_WORDS[ACTION_COUNT] = {"up", "down", "left", "right", "blast", "let go"};
// The row after the actions, so a cursor below it is itself an action number.
constexpr int DEFAULTS_ROW = ACTION_COUNT;
constexpr int ROWS = ACTION_COUNT + 1;
constexpr int NOTES_Y = 150;
// Where a row's pad button starts, after the longest of the usual key names.
constexpr size_t KEY_COLUMN_END = 13;

bool done = false;
// Keys and buttons down as the wait began: they must be let go before they count.
bool key_held[KEY_MAX];
bool button_held[MAX_JOYSTICK_BUTTONS];
// What the last key or choice came to: a refusal, or what was bound.
std::string said;

bool takes_a_button(int action) {
    return action == ACTION_BLAST || action == ACTION_DROP;
}

// Anything but blast counts as let go, so ask takes_a_button first.
int pad_field(int action) {
    return action == ACTION_BLAST ? FIELD_PAD_BLAST : FIELD_PAD_DROP;
}

std::string player_words(int p) {
    return "player " + std::to_string(p + 1) + "'s ";
}

// The row of an action: its name, its key, and for blast and let go the pad's button.
std::string row_text(const Bindings &b, int p, int action) {
    std::string text = ACTION_LABELS[action];
    // Seven columns leave at least one space after the longest label, "Let go".
    text.resize(7, ' ');
    const char *name = key_name(b.key[p][action]);
    text += name ? name : "?";
    if (takes_a_button(action)) {
        // At least one space, even past the column: with a 5-letter key name the text is 12 long
        // and the button starts at 13; with 8 letters it is 15 long and the button starts at 16.
        text.resize(std::max(text.size() + 1, KEY_COLUMN_END), ' ');
        text += "button " + std::to_string(binding_field(b, p, pad_field(action)) + 1);
    }
    return text;
}

// Looked up afresh at each call, so a pad that goes missing during a wait stops counting.
int players_pad() {
    const int pad = current_bindings().pad[player_controls_player];
    return pad != NO_PAD && pad < pad_count() && pad_present(pad) ? pad : NO_PAD;
}

void start_waiting(int action) {
    player_controls_waiting = action;
    said.clear();
    // Without this snapshot the Space that chose the row would be taken as the new key at once.
    for (int k = 0; k < KEY_MAX; ++k)
        key_held[k] = key_down(k);
    const int pad = players_pad();
    for (int b = 0; b < MAX_JOYSTICK_BUTTONS; ++b)
        button_held[b] = pad != NO_PAD && pad_button_held(pad, b);
}

void stop_waiting() {
    player_controls_waiting = -1;
    // The key that ended the wait must not act on the list too.
    esc_was_down = true;
    player_controls_list.select_latch = true;
}

// Binds what passed the refusals, in the game at once and in the file.
void bind(int field, Bindings &b) {
    set_bindings(b);
    write_config_changes({binding_change(b, player_controls_player, field)});
    play_sound(SND_BLIP, 1000);
    stop_waiting();
}

// The first key or button pressed since the wait began, if any.
void wait_for_press() {
    const int p = player_controls_player;
    const int action = player_controls_waiting;
    Bindings b = current_bindings();
    int pressed = 0;
    // From 1, as 0 stands for no press. The loop runs on after a find so that each released key
    // still loses its held mark.
    for (int k = 1; k < KEY_MAX; ++k) {
        if (!key_down(k))
            key_held[k] = false;
        else if (!key_held[k] && pressed == 0)
            pressed = k;
    }
    if (pressed == KEY_ESC) {
        said.clear();
        stop_waiting();
        return;
    }
    if (pressed) {
        // A refused key is judged once, not on each tick it stays down, and the wait goes on.
        key_held[pressed] = true;
        said = key_refusal(b, p, action, pressed);
        if (said.empty()) {
            b.key[p][action] = pressed;
            // The action number serves as the field number of its key.
            bind(action, b);
        }
        // A fresh key ends the tick here, so it wins over a button pressed in the same tick.
        return;
    }
    const int pad = players_pad();
    if (pad == NO_PAD || !takes_a_button(action))
        return;
    for (int button = 0; button < MAX_JOYSTICK_BUTTONS; ++button) {
        const bool down = pad_button_held(pad, button);
        if (!down) {
            button_held[button] = false;
            continue;
        }
        if (button_held[button])
            continue;
        button_held[button] = true;
        said = button_refusal(b, p, action, button);
        if (said.empty()) {
            binding_field(b, p, pad_field(action)) = button;
            bind(pad_field(action), b);
        }
        return;
    }
}

void go_back_to_defaults() {
    const int p = player_controls_player;
    Bindings b = current_bindings();
    // Asked before anything changes, so the defaults go in whole or not at all.
    said = defaults_refusal(b, p);
    if (!said.empty())
        return;
    const Bindings d = default_bindings();
    for (int f = 0; f < FIELD_COUNT; ++f)
        binding_field(b, p, f) = binding_field(d, p, f);
    set_bindings(b);
    std::vector<ConfigChange> changes;
    for (int f = 0; f < FIELD_COUNT; ++f)
        changes.push_back(binding_change(b, p, f));
    write_config_changes(changes);
    said = player_words(p) + "controls are the defaults";
}

void enter() {
    keep_music(MUS_CALM);
    done = false;
    player_controls_waiting = -1;
    said.clear();
    enter_list(player_controls_list, ROWS, 0);
}

bool is_done() {
    return done;
}

void update() {
    // The list is not read during a wait, so Up, Down and Space can be bound without moving the
    // highlight or choosing.
    if (player_controls_waiting >= 0) {
        wait_for_press();
        return;
    }
    const ListInput in = read_list(player_controls_list);
    if (in.back) {
        done = true;
        return;
    }
    if (!in.chosen)
        return;
    if (player_controls_list.cursor == DEFAULTS_ROW)
        go_back_to_defaults();
    else
        start_waiting(player_controls_list.cursor);
}

void draw() {
    clear_to_color(back_buffer, col_black);
    const int p = player_controls_player;
    draw_title(("Player " + std::to_string(p + 1) + " controls").c_str());
    std::vector<std::string> texts;
    for (int a = 0; a < ACTION_COUNT; ++a)
        texts.push_back(row_text(current_bindings(), p, a));
    texts.push_back("Defaults");
    draw_list(player_controls_list, texts);
    std::vector<std::string> notes;
    if (player_controls_waiting >= 0) {
        const int a = player_controls_waiting;
        notes.push_back(std::string("press a key") +
                        (takes_a_button(a) && players_pad() != NO_PAD ? " or a pad button" : "") +
                        " for " + ACTION_WORDS[a] + "; Esc cancels");
    }
    if (!said.empty())
        notes.push_back(said);
    if (!config_write_problem().empty())
        notes.push_back(config_write_problem());
    draw_notes(notes, NOTES_Y);
}

} // namespace

// Returns why a key cannot be taken, or "" when it can. Both players' keys are searched, but the
// slot being changed is skipped, so pressing its present key again passes.
std::string key_refusal(const Bindings &b, int p, int action, int scancode) {
    if (scancode == KEY_ESC)
        return "Esc cannot be bound: it leaves the match";
    if (scancode == KEY_F11)
        return "F11 cannot be bound: it switches between full screen and a window";
    const char *name = key_name(scancode);
    if (!name)
        return "that key has no name the settings can keep";
    for (int q = 0; q < PLAYER_COUNT; ++q)
        for (int a = 0; a < ACTION_COUNT; ++a)
            if (b.key[q][a] == scancode && !(q == p && a == action))
                return std::string(name) + " is " + player_words(q) + ACTION_WORDS[a];
    return "";
}

// Only this player's own buttons are compared. Buttons count from 0 inside and from 1 in text, so
// button 0 reads "button 1".
std::string button_refusal(const Bindings &b, int p, int action, int button) {
    const int other = action == ACTION_BLAST ? b.pad_drop[p] : b.pad_blast[p];
    const std::string name = "button " + std::to_string(button + 1);
    if (button == other)
        return name + " is " + player_words(p) +
               ACTION_WORDS[action == ACTION_BLAST ? ACTION_DROP : ACTION_BLAST];
    if (button == b.pad_leave[p])
        return name + " leaves the match";
    return "";
}

// Weighs p's default keys against the keys the other player has now; p's own present keys do not
// matter, as all of them get replaced.
std::string defaults_refusal(const Bindings &b, int p) {
    const Bindings d = default_bindings();
    // Holds for players 0 and 1 alone.
    const int other = 1 - p;
    for (int a = 0; a < ACTION_COUNT; ++a)
        for (int o = 0; o < ACTION_COUNT; ++o)
            if (d.key[p][a] == b.key[other][o])
                return std::string(key_name(d.key[p][a])) + " is " + player_words(other) +
                       ACTION_WORDS[o] + ": change that first";
    return "";
}

const Screen player_controls_screen = {enter, is_done, update, draw};
