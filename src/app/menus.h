// The screens the title menu leads to besides the match and the instructions: Computer, Online,
// Replays and Options with its own, and the road from each back to the title menu or on into a
// match.
#pragma once

#include "app/flow.h"
#include "shell/screen.h"

struct MenuScreens {
    const Screen *computer;
    const Screen *online;
    const Screen *replays;
    const Screen *replay_actions;
    const Screen *save_video;
    const Screen *options;
    const Screen *controls;
    const Screen *player_controls;
    const Screen *sound;
    const Screen *display;
    const Screen *colours;
};

const MenuScreens *game_menu_screens();

// After the title menu has ended with a choice: runs what that choice leads to until it leads
// back to the title menu (false) or on into a match (true); false with quit_requested set when
// the program is to end (Exit on the menu of a game online). Computer lends player 2 to the
// computer at the level chosen, for that one match: the next call gives it back first. A set
// without menu screens (a flow's test) goes on into a match.
bool follow_title_choice(const ScreenSet &screens);
