#include "support.h"

#include "screens/title_menu.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Keys held in one tick: U(p), D(own), S(pace), E(scape); "-" for none. "S*40" is 40 such ticks.
void run_menu_ticks(const std::string &script) {
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
        int times = 1;
        size_t star = word.find('*');
        if (star != std::string::npos) {
            times = std::stoi(word.substr(star + 1));
            word = word.substr(0, star);
        }
        for (int t = 0; t < times; ++t) {
            const struct {
                char c;
                int scancode;
            } keys[] = {{'U', KEY_UP}, {'D', KEY_DOWN}, {'S', KEY_SPACE}, {'E', KEY_ESC}};
            for (auto k : keys)
                key[k.scancode] = word.find(k.c) != std::string::npos;
            title_menu_screen.update();
        }
    }
}

const AudioEvent sel = played_sound(SND_SELECT, 1000);
const AudioEvent blip = played_sound(SND_BLIP, 1000);
const AudioEvent stop = stopped_music();

class TitleMenuTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        title_menu_screen.enter();
        clear_audio_log();
    }
    bool shows_title() { return shows_centred_text("Pellmarsh", FIELD_W / 2, 20, col_white, -1); }
    bool shows_entry(const char *text, int y) {
        return shows_text(text, MENU_TEXT_X, y, col_white, -1);
    }
    bool shows_highlight(const char *text, int y) {
        return shows_text(text, MENU_TEXT_X, y, makecol(GREY_DIM, GREY_DIM, GREY_DIM), col_white);
    }
    bool row_is_empty(int y) {
        return pixels_other_than(0, y, FIELD_W - 1, y + text_height(font) - 1, col_black) == 0;
    }
};

} // namespace

TEST_F(TitleMenuTest, EnteringResetsTheMenuStartsTheCalmTrackAndKeepsQuitRequested) {
    menu_cursor = MENU_EXIT;
    menu_countdown = 7;
    menu_confirmed = instructions_chosen = quit_requested = true;
    menu_up_latch = menu_down_latch = menu_select_latch = esc_was_down = false;
    title_menu_screen.enter();
    EXPECT_EQ(menu_cursor, MENU_START);
    EXPECT_EQ(menu_countdown, 0);
    EXPECT_FALSE(menu_confirmed);
    EXPECT_FALSE(instructions_chosen);
    EXPECT_TRUE(quit_requested);
    EXPECT_TRUE(menu_up_latch && menu_down_latch && menu_select_latch && esc_was_down);
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{played_music(MUS_CALM), stop}));
}

TEST_F(TitleMenuTest, KeysMoveWrapAndChoose) {
    struct Case {
        const char *what;
        const char *ticks;
        int cursor;
        int countdown;
        bool quit, confirmed, instructions;
        std::vector<AudioEvent> audio;
    };
    const Case cases[] = {
        {"Down from Start", "- D", MENU_INSTRUCTIONS, 0, false, false, false, {sel}},
        {"Up from Start wraps to Exit", "- U", MENU_EXIT, 0, false, false, false, {sel}},
        {"Down from Exit wraps to Start",
         "- U - D",
         MENU_START,
         0,
         false,
         false,
         false,
         {sel, sel}},
        {"Down held moves once", "- D*5", MENU_INSTRUCTIONS, 0, false, false, false, {sel}},
        {"Up and Down in one tick", "- UD", MENU_START, 0, false, false, false, {sel, sel}},
        {"keys held since entry do nothing", "UDSE*3", MENU_START, 0, false, false, false, {}},
        {"Up held since entry, pressed again", "U - U", MENU_EXIT, 0, false, false, false, {sel}},
        {"Down held since entry, pressed again",
         "D - D",
         MENU_INSTRUCTIONS,
         0,
         false,
         false,
         false,
         {sel}},
        {"Space held since entry, pressed again",
         "S - S",
         MENU_START,
         40,
         false,
         true,
         false,
         {blip}},
        {"Escape held since entry, pressed again", "E - E", MENU_START, 0, true, false, false, {}},
        {"choose Start", "- S", MENU_START, 40, false, true, false, {blip}},
        {"choose Instructions", "- D - S", MENU_INSTRUCTIONS, 40, false, true, true, {sel, blip}},
        {"choose Exit", "- U - S", MENU_EXIT, 40, true, false, false, {sel, blip}},
        {"move and choose in one tick",
         "- DS",
         MENU_INSTRUCTIONS,
         40,
         false,
         true,
         true,
         {sel, blip}},
        {"Escape with a choice", "- ES", MENU_START, 40, true, true, false, {blip}},
        {"keys during the countdown do nothing",
         "- S E - U - D D*3",
         MENU_START,
         32,
         false,
         true,
         false,
         {blip}},
        {"the music stops at 10", "- S -*30", MENU_START, 10, false, true, false, {blip, stop}},
        // Ticks left in the pass after the countdown ends read keys again, with the latches as
        // they were at the choice.
        {"Space held through the countdown chooses again",
         "- S*42",
         MENU_START,
         40,
         false,
         true,
         false,
         {blip, stop, blip}},
        {"Escape down through the countdown acts once it ends",
         "- S E*41",
         MENU_START,
         0,
         true,
         true,
         false,
         {blip, stop}},
    };
    for (const Case &c : cases) {
        reset_shared_state();
        title_menu_screen.enter();
        clear_audio_log();
        run_menu_ticks(c.ticks);
        EXPECT_EQ(menu_cursor, c.cursor) << c.what;
        EXPECT_EQ(menu_countdown, c.countdown) << c.what;
        EXPECT_EQ(quit_requested, c.quit) << c.what;
        EXPECT_EQ(menu_confirmed, c.confirmed) << c.what;
        EXPECT_EQ(instructions_chosen, c.instructions) << c.what;
        EXPECT_EQ(audio_log(), c.audio) << c.what;
        EXPECT_EQ(title_menu_screen.is_done(), (c.quit || c.confirmed) && c.countdown == 0)
            << c.what;
    }
}

TEST_F(TitleMenuTest, WaitingMenuHighlightsTheEntryUnderTheCursor) {
    struct Case {
        const char *keys;
        bool start_lit, instructions_lit, exit_lit;
    };
    const Case cases[] = {
        {"-", true, false, false}, {"- D", false, true, false}, {"- U", false, false, true}};
    for (const Case &c : cases) {
        title_menu_screen.enter();
        run_menu_ticks(c.keys);
        title_menu_screen.draw();
        EXPECT_TRUE(shows_title());
        EXPECT_TRUE(c.start_lit ? shows_highlight("START", 60) : shows_entry("Start", 60));
        EXPECT_TRUE(c.instructions_lit ? shows_highlight("INSTRUCTIONS", 72)
                                       : shows_entry("Instructions", 72));
        EXPECT_TRUE(c.exit_lit ? shows_highlight("EXIT", 84) : shows_entry("Exit", 84));
    }
}

// After a choice the entry blinks, lit on even counts, until 10; from 9 to 1 only the title
// shows; at 0 the menu is done and its last frame is whole again.
TEST_F(TitleMenuTest, AChoiceBlinksThenLeavesTheTitleAloneForNineTicks) {
    run_menu_ticks("- D - S");
    for (int count = MENU_CONFIRM_TICKS; count >= 0; --count) {
        ASSERT_EQ(menu_countdown, count);
        title_menu_screen.draw();
        EXPECT_TRUE(shows_title()) << count;
        bool title_only = count >= 1 && count <= 9;
        EXPECT_EQ(row_is_empty(60), title_only) << count;
        EXPECT_EQ(row_is_empty(84), title_only) << count;
        if (title_only || count % 2 == 1)
            EXPECT_TRUE(row_is_empty(72)) << count;
        else
            EXPECT_TRUE(shows_highlight("INSTRUCTIONS", 72)) << count;
        EXPECT_EQ(title_menu_screen.is_done(), count == 0) << count;
        if (count > 0)
            run_menu_ticks("-");
    }
}

// Which pads are there, by number and by the name their device gives, in one line that the
// field's forty glyphs hold: long names are cut, the longest first.
TEST(PadsLine, NamesThePadsThereInOneLineOfFortyGlyphsAtMost) {
    const char *const sony = "Sony Interactive Entertainment Wireless Controller";
    const char *const xbox = "Microsoft X-Box 360 pad";
    struct Case {
        const char *what;
        std::vector<PadListing> pads;
        const char *line;
    };
    const Case cases[] = {
        {"none", {}, "no game pads"},
        {"one", {{1, "Pellmarsh test pad"}}, "pad 1: Pellmarsh test pad"},
        {"one that gives no name", {{2, ""}}, "pad 2"},
        {"one whose name runs on", {{1, sony}}, "pad 1: Sony Interactive Entertainment Wi"},
        {"cut at a space",
         {{1, "Microsoft X-Box 360 Wireless pad Receiver"}},
         "pad 1: Microsoft X-Box 360 Wireless pad"},
        {"two that fit", {{1, "Xbox pad"}, {2, "PS3 pad"}}, "pads: 1 Xbox pad, 2 PS3 pad"},
        {"two that share the room",
         {{1, xbox}, {2, sony}},
         "pads: 1 Microsoft X-Bo, 2 Sony Interacti"},
        {"a short name stays whole",
         {{1, "F310"}, {3, sony}},
         "pads: 1 F310, 3 Sony Interactive Enterta"},
        {"eight",
         {{1, xbox}, {2, xbox}, {3, xbox}, {4, xbox}, {5, xbox}, {6, xbox}, {7, xbox}, {8, xbox}},
         "pads: 1 M, 2 M, 3 M, 4 M, 5, 6, 7, 8"},
    };
    for (const Case &c : cases) {
        std::string line = pads_line(c.pads);
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_LE(line.size(), 40u) << c.what;
    }
}

// Low on the screen, apart from the entries, in a grey of its own: the highlight's grey marks
// the entry under the cursor and nothing else.
TEST_F(TitleMenuTest, ThePadsLineShowsBelowTheEntriesWhileTheyShow) {
    title_menu_screen.draw();
    const int grey = makecol(160, 160, 160);
    EXPECT_TRUE(shows_centred_text("no game pads", FIELD_W / 2, 216, grey, -1));
    EXPECT_EQ(pixels_other_than(0, 92, FIELD_W - 1, 215, col_black), 0) << "between the entries";
    EXPECT_EQ(pixels_other_than(0, 224, FIELD_W - 1, FIELD_H - 1, col_black), 0) << "below";

    num_joysticks = 1;
    run_menu_ticks("-");
    title_menu_screen.draw();
    EXPECT_TRUE(shows_centred_text("pad 1", FIELD_W / 2, 216, grey, -1));

    run_menu_ticks("S S*35");
    title_menu_screen.draw();
    EXPECT_TRUE(row_is_empty(216)) << "the title alone shows";
}
