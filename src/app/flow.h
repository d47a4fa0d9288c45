#pragma once

#include "match/replay.h"
#include "shell/screen.h"

struct MenuScreens;

// The five screens the flow strings together, and those the title menu's other entries lead to
// (app/menus.h); main passes the game's own, tests their stand-ins.
struct ScreenSet {
    const Screen *intro;
    const Screen *title_menu;
    const Screen *instructions;
    const Screen *match;
    const Screen *final_scores;
    const MenuScreens *menus = nullptr;
};

ScreenSet game_screens();

// The intro once, then the title menu as the hub until it ends with quit_requested, or until
// the window is closed on any screen. Every match played is kept as a replay.
void run_flow(const ScreenSet &screens);

// A replay watched through the match screen, then its final scores if its clock ran out.
void run_replay(const Replay &replay, const ScreenSet &screens);
