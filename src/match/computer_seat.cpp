#include "match/computer_seat.h"

#include "match/match_screen.h"
#include "shell/controls.h"

namespace {

// The computer of each side while it plays in the game; a person's side keeps one at Off.
ComputerMind minds[PLAYER_COUNT] = {new_computer_mind(ComputerLevel::Off, 0),
                                    new_computer_mind(ComputerLevel::Off, 1)};

} // namespace

void play_by_computer(int p, ComputerLevel level) {
    minds[p] = new_computer_mind(level, p);
    set_controls_source(p, level == ComputerLevel::Off ? nullptr : computer_controls);
}

ComputerLevel computer_level(int p) {
    return minds[p].level;
}

PlayerControls computer_controls(int p) {
    return computer_decide(minds[p], match);
}
