#include "shell/controls.h"

namespace {

ControlsSource sources[PLAYER_COUNT] = {nullptr, nullptr};

} // namespace

PlayerControls keyboard_controls(int p) {
    PlayerControls c;
    c.up = key_down(KEY_MOVE_UP[p]);
    c.down = key_down(KEY_MOVE_DOWN[p]);
    c.left = key_down(KEY_MOVE_LEFT[p]);
    c.right = key_down(KEY_MOVE_RIGHT[p]);
    c.blast = key_down(KEY_BLAST[p]);
    c.drop = key_down(KEY_DROP[p]);
    return c;
}

void set_controls_source(int p, ControlsSource source) {
    sources[p] = source;
}

PlayerControls read_player_controls(int p) {
    return sources[p] ? sources[p](p) : keyboard_controls(p);
}
