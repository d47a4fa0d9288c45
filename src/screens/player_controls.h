// One player's controls: the six actions with the key, and for blast and let go the pad button,
// bound to each now, and Defaults. Choosing an action waits for the next key (or, for blast and
// let go, a button of the player's pad) and binds it at once, in the game and in the
// configuration file; Escape cancels. A key that does something else already is refused with a
// line that says whose it is.
#pragma once

#include "screens/entry_list.h"
#include "shell/bindings.h"
#include "shell/screen.h"

#include <string>

// The player the screen shows, set before it is run.
extern int player_controls_player;
extern EntryList player_controls_list;
// The action waited for, -1 while the list is read.
extern int player_controls_waiting;

// Why this key cannot be player p's action: it leaves the match, it switches the display, or
// it does something else already ("W is player 2's up"); "" when it can.
std::string key_refusal(const Bindings &b, int p, int action, int scancode);
// The same for a button of player p's pad, for blast or let go (ACTION_BLAST, ACTION_DROP).
std::string button_refusal(const Bindings &b, int p, int action, int button);
// Why player p cannot go back to the defaults: a default key the other player now holds.
std::string defaults_refusal(const Bindings &b, int p);

extern const Screen player_controls_screen;
