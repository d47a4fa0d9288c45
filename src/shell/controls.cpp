#include "shell/controls.h"

#include "shell/pads.h"

#include <algorithm>

namespace {

ControlsSource sources[PLAYER_COUNT] = {nullptr, nullptr};
Bindings bindings = default_bindings();

// The menus' buttons, whichever pad they are on.
constexpr int MENU_CHOOSE_BUTTON = 0;
constexpr int MENU_BACK_BUTTON = 1;

// With no pads the loop never runs and the answer is false. The parameter is a plain function
// pointer, so a lambda passed here must capture nothing.
bool any_pad(bool (*held)(int pad)) {
    for (int pad = 0; pad < pad_count(); ++pad)
        if (held(pad))
            return true;
    return false;
}

} // namespace

// Opposite directions can both come out true, as with the left key held while the pad points
// right.
PlayerControls person_controls(int p) {
    const int *keys = bindings.key[p];
    const int pad = bindings.pad[p];
    const PadDirections d = pad_directions(pad);
    PlayerControls c;
    c.up = key_down(keys[ACTION_UP]) || d.up;
    c.down = key_down(keys[ACTION_DOWN]) || d.down;
    c.left = key_down(keys[ACTION_LEFT]) || d.left;
    c.right = key_down(keys[ACTION_RIGHT]) || d.right;
    c.blast = key_down(keys[ACTION_BLAST]) || pad_button_held(pad, bindings.pad_blast[p]);
    c.drop = key_down(keys[ACTION_DROP]) || pad_button_held(pad, bindings.pad_drop[p]);
    return c;
}

void set_controls_source(int p, ControlsSource source) {
    sources[p] = source;
}

PlayerControls read_player_controls(int p) {
    return sources[p] ? sources[p](p) : person_controls(p);
}

void set_bindings(const Bindings &b) {
    bindings = b;
}

// The reference is to the live bindings, so a later set_bindings shows through it.
const Bindings &current_bindings() {
    return bindings;
}

bool menu_up_held() {
    return key_down(KEY_UP) || any_pad([](int pad) { return pad_directions(pad).up; });
}

bool menu_down_held() {
    return key_down(KEY_DOWN) || any_pad([](int pad) { return pad_directions(pad).down; });
}

bool menu_left_held() {
    return key_down(KEY_LEFT) || any_pad([](int pad) { return pad_directions(pad).left; });
}

bool menu_right_held() {
    return key_down(KEY_RIGHT) || any_pad([](int pad) { return pad_directions(pad).right; });
}

// Start too: on a pad it is the button that means "go".
bool menu_choose_held() {
    return key_down(KEY_SPACE) || any_pad([](int pad) {
               return pad_button_held(pad, MENU_CHOOSE_BUTTON) || pad_start_held(pad);
           });
}

bool menu_back_held() {
    return key_down(KEY_ESC) ||
           any_pad([](int pad) { return pad_button_held(pad, MENU_BACK_BUTTON); });
}

bool menu_close_held() {
    return key_down(KEY_SPACE) || any_pad_button_held();
}

bool any_pad_button_held() {
    return any_pad(pad_any_button_held);
}

// In a match a pad's buttons belong to its player, so only the players' pads can end it.
bool leave_match_held() {
    if (key_down(KEY_ESC))
        return true;
    // Sources are not consulted, so the pad bound to a computer-played player can also end the
    // match.
    for (int p = 0; p < PLAYER_COUNT; ++p)
        if (pad_leave_held(bindings.pad[p], bindings.pad_leave[p]))
            return true;
    return false;
}

static void mask_one(bool &control, bool &over) {
    if (over && control)
        control = false;
    else
        over = false;
}

void mask_held_over(PlayerControls &c, HeldOver &over) {
    mask_one(c.blast, over.blast);
    mask_one(c.drop, over.drop);
}

// P pauses only where no player has it among their controls: a player on P must not stop the
// match by moving.
static bool p_is_a_players() {
    for (int p = 0; p < PLAYER_COUNT; ++p)
        for (int action = 0; action < ACTION_COUNT; ++action)
            if (bindings.key[p][action] == KEY_P)
                return true;
    return false;
}

bool pause_held() {
    if (key_down(KEY_PAUSE) || (key_down(KEY_P) && !p_is_a_players()))
        return true;
    // A player's pad's Start, the button a pad player reaches for to stop a game.
    for (int p = 0; p < PLAYER_COUNT; ++p)
        if (pad_start_held(bindings.pad[p]))
            return true;
    return false;
}

bool go_on_held() {
    return pause_held() || key_down(KEY_SPACE) ||
           any_pad([](int pad) { return pad_button_held(pad, MENU_CHOOSE_BUTTON); });
}

// "A", "A or B", "A, B or C".
static std::string either(const std::vector<std::string> &names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i)
        s += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return s;
}

// The notice must never name a key or button that does nothing then, nor leave out one that
// works: P bound to a player's move neither pauses nor goes on, and a pad player learns nothing
// from the keys alone. The 40 glyphs across the field fit any two leave buttons only without
// "the match".
std::vector<std::string> pause_notice_lines() {
    std::vector<std::string> keys;
    if (!p_is_a_players())
        keys.push_back("P");
    keys.push_back("Pause");
    keys.push_back("Space");
    std::vector<std::string> lines = {"paused", either(keys) + ": go on"};

    std::vector<std::string> buttons;
    bool start = false;
    for (int p = 0; p < PLAYER_COUNT; ++p)
        start = start || pad_has_start(bindings.pad[p]);
    if (start)
        buttons.push_back("Start");
    if (any_pad([](int pad) { return pad_has_button(pad, MENU_CHOOSE_BUTTON); }))
        buttons.push_back("button 1");
    if (!buttons.empty())
        lines.push_back("pad " + either(buttons) + ": go on");

    std::vector<std::string> leave = {"Esc"};
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        const int button = bindings.pad_leave[p];
        if (!pad_has_leave(bindings.pad[p], button))
            continue;
        // Counted from 1, as the controls' file and the instructions page count them.
        const std::string name =
            button == PAD_START_BUTTONS ? "Back" : "button " + std::to_string(button + 1);
        if (std::find(leave.begin(), leave.end(), name) == leave.end())
            leave.push_back(name);
    }
    std::string line = either(leave) + ": leave the match";
    if (line.size() > NOTICE_CHARS)
        line = either(leave) + ": leave";
    lines.push_back(line);
    return lines;
}
