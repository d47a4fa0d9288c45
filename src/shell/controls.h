// Where each player's controls come from in a game played here (a person's keys and pad, or the
// computer), and the menu controls the screens read the same way: "choose held", never Space or
// a button.
#pragma once

#include "core/player_controls.h"
#include "shell/bindings.h"
#include "shell/keys.h"

// Gives player p's controls for the tick being run.
using ControlsSource = PlayerControls (*)(int p);

// A person at player p's keys and pad, as held now: either may hold a control.
PlayerControls person_controls(int p);

// Who plays player p from now on; nullptr gives the player back to its person.
void set_controls_source(int p, ControlsSource source);
// Player p's controls for this tick. The match calls it once per player per tick.
PlayerControls read_player_controls(int p);

// The keys and pads in effect; the defaults until set.
void set_bindings(const Bindings &b);
const Bindings &current_bindings();

// What the screens read, each as held at the moment it is asked. Keys are read live; pads as
// the last poll left them.
// Up or Down, or up or down on any pad.
bool menu_up_held();
bool menu_down_held();
// Left or Right, or a pad leaning so: for entries that take a value, and a text field's cursor.
bool menu_left_held();
bool menu_right_held();
// Space, or any pad's first button or its Start.
bool menu_choose_held();
// Escape, or any pad's second button.
bool menu_back_held();
// Space, or any button of any pad: what closes the instructions and the final scores.
bool menu_close_held();
// Any button of any pad, for the intro (which takes keys from the key buffer).
bool any_pad_button_held();
// Escape, or the leave button of a player's pad (its Back unless the file names another): the
// match ends.
bool leave_match_held();

// After a pause the key or button that went on may be one of a player's own (Space, a pad's first
// button): until it is let go, the blast and the let-go it holds are not taken. Set both when the
// match goes on; every read after clears what is no longer held.
struct HeldOver {
    bool blast = false;
    bool drop = false;
};
void mask_held_over(PlayerControls &c, HeldOver &over);

// In a match: the Pause key, P unless a player's control is bound to it, or a player's pad's
// Start pauses; the same, Space, or any pad's first button goes on.
bool pause_held();
bool go_on_held();
// The pause notice: "paused", then what goes on and what leaves as the three above take them at
// this moment, a pad's buttons only while that pad is there; each line at most NOTICE_CHARS.
constexpr size_t NOTICE_CHARS = 40;
std::vector<std::string> pause_notice_lines();
