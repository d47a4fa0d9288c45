// A player's controls as the rules see them: six things held or not, read once per tick from
// whoever plays that player. The rules never see a key code, so a person's keys and a computer
// player drive a player the same way.
#pragma once

#include "shell/keys.h"

struct PlayerControls {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    // Held; the match turns it into one blast per press.
    bool blast = false;
    // Held: the player carries nothing.
    bool drop = false;
};

// Gives player p's controls for the tick being run.
using ControlsSource = PlayerControls (*)(int p);

// The player's own keys, as held now.
PlayerControls keyboard_controls(int p);

// Who plays player p from now on; nullptr gives the player back to its keys.
void set_controls_source(int p, ControlsSource source);
// Player p's controls for this tick. The match calls it once per player per tick.
PlayerControls read_player_controls(int p);
