#include "support.h"

#include "match/final_scores.h"
#include "match/match_screen.h"
#include "match/replay_files.h"
#include "screens/instructions.h"
#include "screens/intro.h"
#include "screens/title_menu.h"
#include "app/flow.h"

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

void note(const std::string &what) {
    if (!trace.empty())
        trace += ' ';
    trace += what;
    if (what == closing_screen)
        close_requested = true;
}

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

// Outcomes: "start", "instructions", "exit", "escape+start", "escape+instructions". What the
// real menu's enter clears it clears too, so the flags seen here are the flow's doing.
void menu_enter() {
    note("menu");
    EXPECT_FALSE(quit_requested) << "the flow must clear quit_requested before the menu";
    instructions_chosen = menu_confirmed = false;
    const std::string &o = menu_outcomes.at(next_menu++);
    quit_requested = o == "exit" || o.rfind("escape", 0) == 0;
    menu_confirmed = o != "exit";
    instructions_chosen = o.find("instructions") != std::string::npos;
}

void instructions_enter() {
    note("instructions");
    quit_requested = true;
}

// Outcomes: "clock" (the time ran out) or "escape".
void match_enter() {
    note("match");
    if (match_outcomes.at(next_match++) == "clock")
        match_over = true;
    else
        quit_requested = true;
}

void final_enter() {
    note("final");
    quit_requested = true;
}

const Screen intro_s = {intro_enter, done, nothing, nothing};
const Screen menu_s = {menu_enter, done, nothing, nothing};
const Screen instructions_s = {instructions_enter, done, nothing, nothing};
const Screen match_s = {match_enter, done, nothing, nothing};
const Screen final_s = {final_enter, done, nothing, nothing};
const ScreenSet stand_ins = {&intro_s, &menu_s, &instructions_s, &match_s, &final_s};

class FlowTest : public GameTest {
  protected:
    // The stand-ins' script starts empty: no screen closes the window unless a test says so.
    void SetUp() override {
        GameTest::SetUp();
        trace.clear();
        closing_screen.clear();
        menu_outcomes.clear();
        match_outcomes.clear();
        next_menu = next_match = 0;
    }
    std::string run(std::vector<std::string> menus, std::vector<std::string> matches = {},
                    std::string closing = "") {
        trace.clear();
        closing_screen = closing;
        menu_outcomes = menus;
        match_outcomes = matches;
        next_menu = next_match = 0;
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
    static bool over_at_menu, confirmed_at_menu;
    static int menus;
    menus = 0;
    const Screen menu = {[] {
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
    EXPECT_EQ(menus, 2);
    EXPECT_FALSE(over_at_menu);
    EXPECT_FALSE(confirmed_at_menu);
}

TEST_F(FlowTest, TheGameRunsItsOwnFiveScreens) {
    ScreenSet s = game_screens();
    EXPECT_EQ(s.intro, &intro_screen);
    EXPECT_EQ(s.title_menu, &title_menu_screen);
    EXPECT_EQ(s.instructions, &instructions_screen);
    EXPECT_EQ(s.match, &match_screen);
    EXPECT_EQ(s.final_scores, &final_scores_screen);
}
