#include "app/menus.h"

#include "app/online_menus.h"
#include "match/computer_seat.h"
#include "match/match_screen.h"
#include "match/replay_shelf.h"
#include "screens/colours_menu.h"
#include "screens/computer_menu.h"
#include "screens/controls_menu.h"
#include "screens/display_menu.h"
#include "screens/online_menu.h"
#include "screens/options_menu.h"
#include "screens/player_controls.h"
#include "screens/replay_actions.h"
#include "screens/replays_menu.h"
#include "screens/save_video.h"
#include "screens/sound_menu.h"
#include "screens/title_menu.h"
#include "shell/game.h"

namespace {

const MenuScreens GAME_MENU_SCREENS = {
    &computer_menu_screen, &online_menu_screen,  &replays_menu_screen,  &replay_actions_screen,
    &save_video_screen,    &options_menu_screen, &controls_menu_screen, &player_controls_screen,
    &sound_menu_screen,    &display_menu_screen, &colours_menu_screen,
};

// The most the Replays menu lists, newest first.
constexpr size_t REPLAYS_LISTED = 50;

// Player 2 as it was before the Computer menu lent it for a match.
bool player_2_lent = false;
ComputerLevel player_2_before = ComputerLevel::Off;

void give_back_player_2() {
    if (player_2_lent)
        play_by_computer(1, player_2_before);
    player_2_lent = false;
}

bool play_the_computer(const MenuScreens &m) {
    run_screen(*m.computer);
    if (close_requested || computer_menu_choice == ComputerLevel::Off)
        return false;
    player_2_before = computer_level(1);
    player_2_lent = true;
    play_by_computer(1, computer_menu_choice);
    return true;
}

// What the player does with a replay chosen from the list: watches it, or saves it as a video
// and comes back to choose again. False when the window is closing.
bool use_replay(const KeptReplay &chosen, const ScreenSet &screens) {
    const MenuScreens &m = *screens.menus;
    set_replay_actions_line(replay_line(chosen));
    replay_actions_list.cursor = REPLAY_WATCH;
    for (;;) {
        run_screen(*m.replay_actions);
        if (close_requested)
            return false;
        switch (replay_actions_choice) {
        case REPLAY_WATCH:
            run_replay(chosen.replay, screens);
            // The match screen deals and plays again, for the next match.
            watch_replay(nullptr);
            quit_requested = false;
            match_over = false;
            return !close_requested;
        case REPLAY_SAVE_VIDEO:
            set_replay_to_save(&chosen);
            run_screen(*m.save_video);
            // A window closed while it writes leaves no file either.
            drop_unwritten_video();
            if (close_requested)
                return false;
            break;
        default:
            return true;
        }
    }
}

// The list, and each replay chosen from it, until Escape on the list.
void watch_replays(const ScreenSet &screens) {
    replays_menu_start = 0;
    for (;;) {
        const std::vector<KeptReplay> kept = kept_replays(REPLAYS_LISTED);
        set_kept_replays(kept);
        run_screen(*screens.menus->replays);
        if (close_requested || replays_menu_choice < 0 ||
            static_cast<size_t>(replays_menu_choice) >= kept.size())
            return;
        if (!use_replay(kept[static_cast<size_t>(replays_menu_choice)], screens))
            return;
    }
}

void change_controls(const MenuScreens &m) {
    for (;;) {
        run_screen(*m.controls);
        if (close_requested || controls_menu_choice < 0)
            return;
        player_controls_player = controls_menu_choice;
        run_screen(*m.player_controls);
        if (close_requested)
            return;
    }
}

void change_options(const MenuScreens &m) {
    for (;;) {
        run_screen(*m.options);
        if (close_requested)
            return;
        switch (options_menu_choice) {
        case OPTIONS_CONTROLS:
            change_controls(m);
            break;
        case OPTIONS_SOUND:
            run_screen(*m.sound);
            break;
        case OPTIONS_DISPLAY:
            run_screen(*m.display);
            break;
        case OPTIONS_COLOURS:
            run_screen(*m.colours);
            break;
        default:
            return;
        }
        if (close_requested)
            return;
    }
}

} // namespace

const MenuScreens *game_menu_screens() {
    return &GAME_MENU_SCREENS;
}

bool follow_title_choice(const ScreenSet &screens) {
    give_back_player_2();
    if (!screens.menus)
        return true;
    const MenuScreens &m = *screens.menus;
    switch (menu_choice) {
    case MENU_COMPUTER:
        return play_the_computer(m);
    case MENU_ONLINE:
        if (go_online(screens)) {
            quit_requested = true;
            return false;
        }
        break;
    case MENU_REPLAYS:
        watch_replays(screens);
        break;
    case MENU_OPTIONS:
        change_options(m);
        break;
    default:
        return true;
    }
    // The screens leave their flags as they end; the title menu starts afresh.
    quit_requested = false;
    return false;
}
