// The players' keys unless the configuration file says otherwise; the press-latch rule that turns
// a held key or button into one action per press is the rules' own (core/player_controls.h).
#pragma once

#include "core/core.h"
#include "core/player_controls.h"

#include <allegro.h>

// Player 1 (index 0, green) on the arrows; player 2 (index 1, blue) on the left hand. These are
// the defaults; what is in effect is in current_bindings() (shell/controls.h).
constexpr int KEY_MOVE_UP[PLAYER_COUNT] = {KEY_UP, KEY_W};
constexpr int KEY_MOVE_DOWN[PLAYER_COUNT] = {KEY_DOWN, KEY_S};
constexpr int KEY_MOVE_LEFT[PLAYER_COUNT] = {KEY_LEFT, KEY_A};
constexpr int KEY_MOVE_RIGHT[PLAYER_COUNT] = {KEY_RIGHT, KEY_D};
constexpr int KEY_BLAST[PLAYER_COUNT] = {KEY_M, KEY_U};
constexpr int KEY_DROP[PLAYER_COUNT] = {KEY_SPACE, KEY_Y};

inline bool key_down(int scancode) {
    return key[scancode] != 0;
}
