#include "app/flow.h"

#include "app/menus.h"
#include "audio/audio.h"
#include "match/final_scores.h"
#include "match/match_screen.h"
#include "match/replay_files.h"
#include "screens/instructions.h"
#include "screens/intro.h"
#include "screens/title_menu.h"
#include "shell/game.h"

ScreenSet game_screens() {
    return {&intro_screen, &title_menu_screen,   &instructions_screen,
            &match_screen, &final_scores_screen, game_menu_screens()};
}

void run_flow(const ScreenSet &screens) {
    // A closed window ends the flow after whichever screen it interrupted, as Exit would.
    run_screen(*screens.intro);
    for (;;) {
        if (close_requested)
            return;
        run_screen(*screens.title_menu);
        if (quit_requested || close_requested)
            return;
        if (instructions_chosen) {
            run_screen(*screens.instructions);
            quit_requested = false;
            continue;
        }
        if (!follow_title_choice(screens)) {
            if (quit_requested)
                return;
            continue;
        }
        // The flow, not the match, starts the match's track: it plays on through the final
        // scores, a road only the flow knows, and the match screen stays one that deals and plays.
        play_music(MUS_STORY);
        run_screen(*screens.match);
        // However it ended, the match is kept up to where it stood.
        keep_shown_match();
        if (close_requested)
            return;
        if (quit_requested) {
            // Left with Escape: no final scores for an abandoned match.
            quit_requested = false;
            continue;
        }
        run_screen(*screens.final_scores);
        quit_requested = false;
        match_over = false;
        menu_confirmed = false;
    }
}

void run_replay(const Replay &replay, const ScreenSet &screens) {
    watch_replay(&replay);
    play_music(MUS_STORY);
    run_screen(replay_screen);
    // Left with Escape, or a replay of a match that was left: no final scores.
    if (close_requested || quit_requested)
        return;
    run_screen(*screens.final_scores);
}
