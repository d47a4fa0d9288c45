#include "files_fixture.h"
#include "support.h"

#include "match/final_scores.h"
#include "match/match_screen.h"
#include "match/replay_files.h"
#include "screens/instructions.h"
#include "screens/intro.h"
#include "screens/title_menu.h"
#include "app/flow.h"
#include "app/menus.h"
#include "match/computer_seat.h"
#include "shell/options.h"
#include "match/replay_files.h"
#include "screens/computer_menu.h"
#include "screens/controls_menu.h"
#include "screens/online_menu.h"
#include "screens/options_menu.h"
#include "screens/player_controls.h"
#include "screens/replay_actions.h"
#include "screens/replays_menu.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Stand-in screens that end at once, leaving the flags a scripted outcome asks for, and write
// their names into one trace with the music the flow starts.
namespace {

std::string trace;
std::vector<std::string> menu_outcomes;
std::vector<std::string> match_outcomes;
size_t next_menu = 0;
size_t next_match = 0;
// The stand-in whose enter closes the window, as the close button would while it runs.
std::string closing_screen;

// The name goes into the trace before the window closes, so the closing screen is still the last
// word of the expected string.
void note(const std::string &what) {
    if (!trace.empty())
        trace += ' ';
    trace += what;
    if (what == closing_screen)
        close_requested = true;
}

// Only the start of a track is noted, as "music13" for index 13; other audio calls leave the trace
// alone.
void on_audio(AudioCall call, int index, int) {
    if (call == AudioCall::PlayMusic)
        note("music" + std::to_string(index));
}

bool done() {
    return true;
}
void nothing() {}

void intro_enter() {
    note("intro");
}

// Outcomes: "start", "instructions", "exit", "escape+start", "escape+instructions", and the
// entries that lead to screens of their own: "computer", "online", "replays", "options". What
// the real menu's enter clears it clears too, so the flags seen here are the flow's doing.
void menu_enter() {
    note("menu");
    EXPECT_FALSE(quit_requested) << "the flow must clear quit_requested before the menu";
    instructions_chosen = menu_confirmed = false;
    const std::string &o = menu_outcomes.at(next_menu++);
    quit_requested = o == "exit" || o.rfind("escape", 0) == 0;
    menu_confirmed = o != "exit";
    instructions_chosen = o.find("instructions") != std::string::npos;
    const struct {
        const char *name;
        MenuEntry entry;
    } entries[] = {{"computer", MENU_COMPUTER},
                   {"online", MENU_ONLINE},
                   {"replays", MENU_REPLAYS},
                   {"options", MENU_OPTIONS}};
    menu_choice = instructions_chosen ? MENU_INSTRUCTIONS : MENU_START;
    for (const auto &e : entries)
        if (o == e.name)
            menu_choice = e.entry;
}

void instructions_enter() {
    note("instructions");
    // Left set on purpose: the next menu_enter expects to find it cleared.
    quit_requested = true;
}

// Outcomes: "clock" (the time ran out) or "escape". The trace says who plays player 2 when the
// computer does.
void match_enter() {
    note("match");
    if (computer_level(1) != ComputerLevel::Off)
        note(std::string("cpu-") + computer_level_name(computer_level(1)));
    if (match_outcomes.at(next_match++) == "clock")
        match_over = true;
    else
        quit_requested = true;
}

void final_enter() {
    note("final");
    quit_requested = true;
}

// The screens the title menu leads to, each taking its outcome from the script: a number each
// time it opens (a level from 1, a player or an entry from 0, -1 for back), naming itself in the
// trace with it.
std::vector<int> menu_screen_outcomes;
size_t next_menu_screen = 0;

int scripted(const std::string &name) {
    const int o = menu_screen_outcomes.at(next_menu_screen++);
    note(name + std::to_string(o));
    return o;
}

void computer_enter() {
    const int o = scripted("computer");
    computer_menu_choice = o < 0 ? ComputerLevel::Off : static_cast<ComputerLevel>(o);
}
void online_enter() {
    const int o = scripted("online");
    online_menu_choice = o < 0 ? ONLINE_COUNT : static_cast<OnlineEntry>(o);
}
void replays_enter() {
    replays_menu_choice = scripted("replays");
}
void replay_actions_enter() {
    const int o = scripted("replay");
    replay_actions_choice = o < 0 ? REPLAY_ACTION_COUNT : static_cast<ReplayAction>(o);
}
void options_enter() {
    const int o = scripted("options");
    options_menu_choice = o < 0 ? OPTIONS_COUNT : static_cast<OptionsEntry>(o);
}
void controls_enter() {
    controls_menu_choice = scripted("controls");
}
void player_controls_enter() {
    note("player" + std::to_string(player_controls_player + 1));
}

const Screen computer_s = {computer_enter, done, nothing, nothing};
const Screen online_s = {online_enter, done, nothing, nothing};
const Screen replays_s = {replays_enter, done, nothing, nothing};
const Screen replay_actions_s = {replay_actions_enter, done, nothing, nothing};
const Screen save_video_s = {[] { note("save"); }, done, nothing, nothing};
const Screen options_s = {options_enter, done, nothing, nothing};
const Screen controls_s = {controls_enter, done, nothing, nothing};
const Screen player_controls_s = {player_controls_enter, done, nothing, nothing};
const Screen sound_s = {[] { note("sound"); }, done, nothing, nothing};
const Screen display_s = {[] { note("display"); }, done, nothing, nothing};
const Screen colours_s = {[] { note("colours"); }, done, nothing, nothing};
const MenuScreens menu_stand_ins = {&computer_s,   &online_s,  &replays_s,  &replay_actions_s,
                                    &save_video_s, &options_s, &controls_s, &player_controls_s,
                                    &sound_s,      &display_s, &colours_s};

const Screen intro_s = {intro_enter, done, nothing, nothing};
const Screen menu_s = {menu_enter, done, nothing, nothing};
const Screen instructions_s = {instructions_enter, done, nothing, nothing};
const Screen match_s = {match_enter, done, nothing, nothing};
const Screen final_s = {final_enter, done, nothing, nothing};
const ScreenSet stand_ins = {&intro_s, &menu_s,  &instructions_s,
                             &match_s, &final_s, &menu_stand_ins};

class FlowTest : public GameTest {
  protected:
    // The stand-ins' script starts empty: no screen closes the window unless a test says so.
    void SetUp() override {
        GameTest::SetUp();
        trace.clear();
        closing_screen.clear();
        menu_outcomes.clear();
        match_outcomes.clear();
        menu_screen_outcomes.clear();
        next_menu = next_match = next_menu_screen = 0;
    }
    std::string run(std::vector<std::string> menus, std::vector<std::string> matches = {},
                    std::string closing = "") {
        trace.clear();
        closing_screen = closing;
        menu_outcomes = menus;
        match_outcomes = matches;
        next_menu = next_match = next_menu_screen = 0;
        reset_shared_state();
        set_audio_listener(on_audio);
        run_flow(stand_ins);
        EXPECT_EQ(next_menu, menu_outcomes.size()) << "the flow ended early";
        return trace;
    }
};

} // namespace

TEST_F(FlowTest, ScreensFollowTheMenusOutcome) {
    struct Case {
        std::vector<std::string> menus;
        std::vector<std::string> matches;
        const char *expected;
    };
    // For "start" then "exit" with "clock", the menu confirms, track 13 starts before the match
    // enters, match_over leads to the final scores, and the second menu quits.
    const Case cases[] = {
        {{"exit"}, {}, "intro menu"},
        {{"escape+start"}, {}, "intro menu"},
        {{"escape+instructions"}, {}, "intro menu"},
        {{"instructions", "exit"}, {}, "intro menu instructions menu"},
        {{"start", "exit"}, {"clock"}, "intro menu music13 match final menu"},
        {{"start", "exit"}, {"escape"}, "intro menu music13 match menu"},
        {{"start", "instructions", "start", "exit"},
         {"escape", "clock"},
         "intro menu music13 match menu instructions menu music13 match final menu"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.menus, c.matches), c.expected);
}

// The close button ends the program after the screen it came on, whatever that screen's
// outcome: no further screen opens, not even the menu.
TEST_F(FlowTest, AClosedWindowEndsTheFlowAfterItsScreen) {
    struct Case {
        const char *closing;
        std::vector<std::string> menus;
        std::vector<std::string> matches;
        const char *expected;
    };
    // The match case scripts one menu visit only; going back to the menu after the escape would
    // run off the list.
    const Case cases[] = {
        {"intro", {}, {}, "intro"},
        {"menu", {"start"}, {}, "intro menu"},
        {"instructions", {"instructions"}, {}, "intro menu instructions"},
        {"match", {"start"}, {"escape"}, "intro menu music13 match"},
        {"final", {"start"}, {"clock"}, "intro menu music13 match final"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run(c.menus, c.matches, c.closing), c.expected) << "closed on " << c.closing;
}

// A match left with Escape or by the close button is kept as surely as one the clock ended.
TEST_F(FlowTest, EveryMatchIsKeptAsTheLastReplayHoweverItEnds) {
    const std::string last = replay_state_folder() + "/last.replay";
    struct Case {
        const char *ending;
        std::vector<std::string> menus;
        std::vector<std::string> matches;
        const char *closing;
    };
    const Case cases[] = {
        {"the clock", {"start", "exit"}, {"clock"}, ""},
        {"Escape", {"start", "exit"}, {"escape"}, ""},
        {"the close button", {"start"}, {"escape"}, "match"},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(last);
        run(c.menus, c.matches, c.closing);
        std::ifstream in(last, std::ios::binary);
        const std::vector<uint8_t> kept{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        EXPECT_TRUE(in.is_open()) << "no replay kept after " << c.ending;
        EXPECT_EQ(kept, encode_replay(played_match_record())) << c.ending;
    }
}

TEST_F(FlowTest, AfterTheFinalScoresTheMenuOpensWithTheMatchFlagsCleared) {
    // Static because a lambda without captures can't reach ordinary locals.
    static bool over_at_menu, confirmed_at_menu;
    static int menus;
    menus = 0;
    const Screen menu = {[] {
                             // The first visit starts the match; the second records the flags as
                             // found, then quits.
                             if (menus++ == 0) {
                                 menu_confirmed = true;
                                 return;
                             }
                             over_at_menu = match_over;
                             confirmed_at_menu = menu_confirmed;
                             quit_requested = true;
                         },
                         done, nothing, nothing};
    const ScreenSet screens = {&intro_s, &menu, &instructions_s, &match_s, &final_s};
    match_outcomes = {"clock"};
    next_match = 0;
    run_flow(screens);
    // Without a second visit both flags would still hold their initial false, and the checks below
    // would prove nothing.
    EXPECT_EQ(menus, 2);
    EXPECT_FALSE(over_at_menu);
    EXPECT_FALSE(confirmed_at_menu);
}

// Addresses are compared, so two screens swapped in the set would fail.
TEST_F(FlowTest, TheGameRunsItsOwnFiveScreens) {
    ScreenSet s = game_screens();
    EXPECT_EQ(s.intro, &intro_screen);
    EXPECT_EQ(s.title_menu, &title_menu_screen);
    EXPECT_EQ(s.instructions, &instructions_screen);
    EXPECT_EQ(s.match, &match_screen);
    EXPECT_EQ(s.final_scores, &final_scores_screen);
}

// Each entry of the title menu leads to its screens and back to the title menu; Computer leads on
// into a match against the level chosen, and gives player 2 back after it.
TEST_F(FlowTest, TheMenusEntriesLeadToTheirScreensAndBack) {
    struct Case {
        const char *what;
        std::vector<std::string> menus;
        std::vector<int> screens;
        std::vector<std::string> matches;
        const char *expected;
    };
    const Case cases[] = {
        {"Computer, Hard, then a match of two people",
         {"computer", "start", "exit"},
         {3},
         {"clock", "clock"},
         "intro menu computer3 music13 match cpu-hard final menu music13 match final menu"},
        {"Computer, and back", {"computer", "exit"}, {-1}, {}, "intro menu computer-1 menu"},
        {"Online, and back", {"online", "exit"}, {-1}, {}, "intro menu online-1 menu"},
        {"Replays, and back", {"replays", "exit"}, {-1}, {}, "intro menu replays-1 menu"},
        {"Options: player 2's controls, then the sound",
         {"options", "exit"},
         {OPTIONS_CONTROLS, 1, -1, OPTIONS_SOUND, -1},
         {},
         "intro menu options0 controls1 player2 controls-1 options1 sound options-1 menu"},
        {"Options: the display and the colours",
         {"options", "exit"},
         {OPTIONS_DISPLAY, OPTIONS_COLOURS, -1},
         {},
         "intro menu options2 display options3 colours options-1 menu"},
    };
    for (const Case &c : cases) {
        menu_screen_outcomes = c.screens;
        const std::string trace_run = run(c.menus, c.matches);
        EXPECT_EQ(trace_run, c.expected) << c.what;
        EXPECT_EQ(next_menu_screen, c.screens.size()) << c.what;
        EXPECT_EQ(computer_level(1), ComputerLevel::Off) << c.what;
    }
}

// With --computer player 2 is the computer's already: a match from the Computer menu lends it
// to the level chosen, and Start plays the command line's level again after it.
TEST_F(FlowTest, TheComputerMenuLendsPlayer2ForOneMatch) {
    play_by_computer(1, ComputerLevel::Easy);
    menu_outcomes = {"computer", "start", "exit"};
    match_outcomes = {"escape", "escape"};
    menu_screen_outcomes = {3};
    set_audio_listener(on_audio);
    run_flow(stand_ins);
    EXPECT_EQ(trace,
              "intro menu computer3 music13 match cpu-hard menu music13 match cpu-easy menu");
    play_by_computer(1, ComputerLevel::Off);
}

// A replay chosen from the list is watched through the match screen, and the list comes back;
// or saved as a video, and its screen comes back to choose again.
TEST_F(FlowTest, AReplayChosenIsWatchedOrSavedAndTheListComesBack) {
    // Named as the record folder names a match, and newer than any last replay of the tests.
    TempFolder records;
    std::filesystem::copy_file(PELLMARSH_TEST_DATA "/replays/left_with_escape.replay",
                               records.path + "/2100-01-01_00-00-00.000Z.replay");
    Replay kept;
    std::string error;
    ASSERT_TRUE(
        read_replay_file(PELLMARSH_TEST_DATA "/replays/left_with_escape.replay", kept, error));
    set_record_folder(records.path);
    // Enough ticks for the whole match at the first pass of the replay's screen.
    static const Screen replays_then_ticks = {[] {
                                                  replays_enter();
                                                  pending_ticks.store(2 * MATCH_TICKS);
                                              },
                                              done, nothing, nothing};
    MenuScreens menus = menu_stand_ins;
    menus.replays = &replays_then_ticks;
    ScreenSet screens = stand_ins;
    screens.menus = &menus;
    struct Case {
        const char *what;
        std::vector<int> screens;
        const char *closing;
        const char *expected;
    };
    const Case cases[] = {
        {"watched",
         {0, REPLAY_WATCH, -1},
         "",
         "intro menu replays0 replay0 music13 replays-1 menu"},
        {"saved, then watched",
         {0, REPLAY_SAVE_VIDEO, REPLAY_WATCH, -1},
         "",
         "intro menu replays0 replay1 save replay0 music13 replays-1 menu"},
        {"back to the list", {0, -1, -1}, "", "intro menu replays0 replay-1 replays-1 menu"},
        {"closed while saving", {0, REPLAY_SAVE_VIDEO}, "save", "intro menu replays0 replay1 save"},
    };
    for (const Case &c : cases) {
        reset_shared_state();
        trace.clear();
        closing_screen = c.closing;
        menu_outcomes = {"replays", "exit"};
        menu_screen_outcomes = c.screens;
        next_menu = next_match = next_menu_screen = 0;
        match = MatchState{};
        set_audio_listener(on_audio);
        run_flow(screens);
        EXPECT_EQ(trace, c.expected) << c.what;
        EXPECT_EQ(next_menu_screen, c.screens.size()) << c.what;
        if (std::string(c.expected).find("music13") != std::string::npos) {
            EXPECT_EQ(match_hash(match), kept.final_hash) << "the match watched is the one chosen";
        }
        EXPECT_EQ(watched_replay(), nullptr) << "the next match is dealt and played";
    }
    set_record_folder("");
}
