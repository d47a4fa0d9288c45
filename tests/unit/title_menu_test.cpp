/*
 * Drives the title menu tick by tick with scripted keys, then checks its global state, the
 * recorded audio and the pixels of the drawn frame. The fixture enters the screen and empties the
 * audio log before a test body runs; from there a test feeds keys to update, calls draw and looks
 * at rows of the field. The menu's state lives in globals, so tests that run several cases enter
 * the screen again between them. Two tests without the fixture check the pads line and the
 * problems line as plain strings.
 */
#include "support.h"

#include "files_fixture.h"
#include "screens/title_menu.h"
#include "shell/config_file.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A script is a list of ticks separated by spaces: letters are the keys held in that tick (U, D, S
// for Space, E for Escape), "-" is a tick with none, and "*n" repeats a tick. So "- D*5" is one
// idle tick, then Down held for five.
void run_menu_ticks(const std::string &script) {
    run_key_ticks(title_menu_screen.update, script);
}

// Logs are compared whole, so a case pins the number and the order of sounds: sel for a cursor
// move, blip for a choice, stop when the countdown reaches 10.
const AudioEvent sel = played_sound(SND_SELECT, 1000);
const AudioEvent blip = played_sound(SND_BLIP, 1000);
const AudioEvent stop = stopped_music();

// Entering leaves the key latches set, as if the keys were already down. A script whose first
// press should count therefore opens with "-", the idle tick that releases them.
class TitleMenuTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        title_menu_screen.enter();
        // Entering logs the calm track, so the log is emptied after it and a test sees only what
        // its own body caused.
        clear_audio_log();
    }
    bool shows_title() { return shows_centred_text("Pellmarsh", FIELD_W / 2, 20, col_white, -1); }
    bool shows_entry(const char *text, int y) {
        return shows_text(text, MENU_TEXT_X, y, col_white, -1);
    }
    bool shows_highlight(const char *text, int y) {
        return shows_text(text, MENU_TEXT_X, y, makecol(GREY_DIM, GREY_DIM, GREY_DIM), col_white);
    }
    // Looks at the last frame drawn, so draw must run first. The corners are inclusive, hence the
    // - 1 on the right and at the bottom, and text anywhere across the field's width makes the row
    // count as filled.
    bool row_is_empty(int y) {
        return pixels_other_than(0, y, FIELD_W - 1, y + text_height(font) - 1, col_black) == 0;
    }
};

} // namespace

TEST_F(TitleMenuTest, EnteringResetsTheMenuStartsTheCalmTrackAndKeepsQuitRequested) {
    // The fixture has already entered once, so the state is first set to values that differ from
    // the ones expected after a reset; otherwise the checks below could pass on the fixture's
    // work.
    title_menu_list.cursor = MENU_EXIT;
    menu_countdown = 7;
    menu_choice = MENU_REPLAYS;
    menu_confirmed = instructions_chosen = quit_requested = true;
    title_menu_list.up_latch = title_menu_list.down_latch = title_menu_list.select_latch =
        esc_was_down = false;
    title_menu_screen.enter();
    EXPECT_EQ(title_menu_list.cursor, MENU_START);
    EXPECT_EQ(title_menu_list.count, MENU_ENTRY_COUNT);
    EXPECT_EQ(menu_countdown, 0);
    // MENU_ENTRY_COUNT, one past the last entry, stands for no choice made.
    EXPECT_EQ(menu_choice, MENU_ENTRY_COUNT);
    EXPECT_FALSE(menu_confirmed);
    EXPECT_FALSE(instructions_chosen);
    EXPECT_TRUE(quit_requested);
    EXPECT_TRUE(title_menu_list.up_latch && title_menu_list.down_latch &&
                title_menu_list.select_latch && esc_was_down);
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{played_music(MUS_CALM), stop}));
}

// Space held through the countdown, "- S*42", runs like this: the first S sets the countdown to
// 40, the next forty bring it to 0, and the last finds Space unlatched and chooses again, so the
// case ends at 40 with a second blip.
TEST_F(TitleMenuTest, KeysMoveWrapAndChoose) {
    struct Case {
        const char *what;
        const char *ticks;
        int cursor;
        // Ticks left until the menu is done, as they stand after the script's last tick; 0 also
        // when nothing was chosen.
        int countdown;
        bool quit, confirmed, instructions;
        MenuEntry choice;
        std::vector<AudioEvent> audio;
    };
    const MenuEntry none = MENU_ENTRY_COUNT;
    // A choice sets the countdown to 40 and each later tick takes one off: in "- S E - U - D D*3"
    // eight ticks follow the choice, leaving 32. Moves come before the choice within a tick, so
    // "DS" chooses Computer, not Start. "UD" moves twice and ends back on Start, with two sounds.
    const Case cases[] = {
        {"Down from Start", "- D", MENU_COMPUTER, 0, false, false, false, none, {sel}},
        {"Up from Start wraps to Exit", "- U", MENU_EXIT, 0, false, false, false, none, {sel}},
        {"Down from Exit wraps to Start",
         "- U - D",
         MENU_START,
         0,
         false,
         false,
         false,
         none,
         {sel, sel}},
        {"Down held moves once", "- D*5", MENU_COMPUTER, 0, false, false, false, none, {sel}},
        {"Up and Down in one tick", "- UD", MENU_START, 0, false, false, false, none, {sel, sel}},
        {"keys held since entry do nothing",
         "UDSE*3",
         MENU_START,
         0,
         false,
         false,
         false,
         none,
         {}},
        {"Up held since entry, pressed again",
         "U - U",
         MENU_EXIT,
         0,
         false,
         false,
         false,
         none,
         {sel}},
        {"Down held since entry, pressed again",
         "D - D",
         MENU_COMPUTER,
         0,
         false,
         false,
         false,
         none,
         {sel}},
        {"Space held since entry, pressed again",
         "S - S",
         MENU_START,
         40,
         false,
         true,
         false,
         MENU_START,
         {blip}},
        {"Escape held since entry, pressed again",
         "E - E",
         MENU_START,
         0,
         true,
         false,
         false,
         none,
         {}},
        {"choose Start", "- S", MENU_START, 40, false, true, false, MENU_START, {blip}},
        {"choose Computer",
         "- D - S",
         MENU_COMPUTER,
         40,
         false,
         true,
         false,
         MENU_COMPUTER,
         {sel, blip}},
        {"choose Online",
         "- D - D - S",
         MENU_ONLINE,
         40,
         false,
         true,
         false,
         MENU_ONLINE,
         {sel, sel, blip}},
        {"choose Replays",
         "- D - D - D - S",
         MENU_REPLAYS,
         40,
         false,
         true,
         false,
         MENU_REPLAYS,
         {sel, sel, sel, blip}},
        {"choose Options",
         "- U - U - U - S",
         MENU_OPTIONS,
         40,
         false,
         true,
         false,
         MENU_OPTIONS,
         {sel, sel, sel, blip}},
        {"choose Instructions",
         "- U - U - S",
         MENU_INSTRUCTIONS,
         40,
         false,
         true,
         true,
         MENU_INSTRUCTIONS,
         {sel, sel, blip}},
        {"choose Exit", "- U - S", MENU_EXIT, 40, true, false, false, MENU_EXIT, {sel, blip}},
        {"move and choose in one tick",
         "- DS",
         MENU_COMPUTER,
         40,
         false,
         true,
         false,
         MENU_COMPUTER,
         {sel, blip}},
        {"Escape with a choice", "- ES", MENU_START, 40, true, true, false, MENU_START, {blip}},
        {"keys during the countdown do nothing",
         "- S E - U - D D*3",
         MENU_START,
         32,
         false,
         true,
         false,
         MENU_START,
         {blip}},
        {"the music stops at 10",
         "- S -*30",
         MENU_START,
         10,
         false,
         true,
         false,
         MENU_START,
         {blip, stop}},
        // Ticks left in the pass after the countdown ends read keys again, with the latches as
        // they were at the choice.
        {"Space held through the countdown chooses again",
         "- S*42",
         MENU_START,
         40,
         false,
         true,
         false,
         MENU_START,
         {blip, stop, blip}},
        {"Escape down through the countdown acts once it ends",
         "- S E*41",
         MENU_START,
         0,
         true,
         true,
         false,
         MENU_START,
         {blip, stop}},
    };
    for (const Case &c : cases) {
        // Entering alone is not enough here, since it keeps quit_requested: an Escape in one case
        // would leak into the next.
        reset_shared_state();
        title_menu_screen.enter();
        clear_audio_log();
        run_menu_ticks(c.ticks);
        EXPECT_EQ(title_menu_list.cursor, c.cursor) << c.what;
        EXPECT_EQ(menu_countdown, c.countdown) << c.what;
        EXPECT_EQ(quit_requested, c.quit) << c.what;
        EXPECT_EQ(menu_confirmed, c.confirmed) << c.what;
        EXPECT_EQ(instructions_chosen, c.instructions) << c.what;
        EXPECT_EQ(menu_choice, c.choice) << c.what;
        EXPECT_EQ(audio_log(), c.audio) << c.what;
        // Quitting waits for the countdown too: choosing Exit requests it at once but the menu is
        // not done until 0, while Escape with no choice is done in the same tick.
        EXPECT_EQ(title_menu_screen.is_done(), (c.quit || c.confirmed) && c.countdown == 0)
            << c.what;
    }
}

// The seven entries on rows 12 pixels apart from y 60, the one under the cursor in capitals.
TEST_F(TitleMenuTest, WaitingMenuHighlightsTheEntryUnderTheCursor) {
    const char *const texts[MENU_ENTRY_COUNT] = {"Start",   "Computer",     "Online", "Replays",
                                                 "Options", "Instructions", "Exit"};
    const char *const lit[MENU_ENTRY_COUNT] = {"START",   "COMPUTER",     "ONLINE", "REPLAYS",
                                               "OPTIONS", "INSTRUCTIONS", "EXIT"};
    const struct {
        const char *keys;
        int highlighted;
    } cases[] = {{"-", MENU_START},
                 {"- D", MENU_COMPUTER},
                 {"- D - D - D", MENU_REPLAYS},
                 {"- U", MENU_EXIT}};
    for (const auto &c : cases) {
        // Puts the cursor back on Start, which the key scripts count from. None of these cases
        // chooses or quits, so no further reset is needed.
        title_menu_screen.enter();
        run_menu_ticks(c.keys);
        title_menu_screen.draw();
        EXPECT_TRUE(shows_title());
        for (int i = 0; i < MENU_ENTRY_COUNT; ++i) {
            // Start is at 60 and Exit, the seventh, at 60 + 12 * 6 = 132.
            const int y = 60 + 12 * i;
            EXPECT_TRUE(i == c.highlighted ? shows_highlight(lit[i], y) : shows_entry(texts[i], y))
                << c.keys << ": row " << i;
        }
    }
}

// After a choice the entry blinks, lit on even counts, until 10; from 9 to 1 only the title
// shows; at 0 the menu is done and its last frame is whole again.
TEST_F(TitleMenuTest, AChoiceBlinksThenLeavesTheTitleAloneForNineTicks) {
    // Up wraps from Start to Exit, the next Up reaches Instructions, and Space chooses it. Its row
    // is 60 + 12 * 5 = 120, with Start at 60 and Exit at 132 as the rows that were not chosen.
    run_menu_ticks("- U - U - S");
    // One frame is drawn for each count from 40 down to 0, the first before any tick has passed
    // since the choice.
    for (int count = MENU_CONFIRM_TICKS; count >= 0; --count) {
        // An ASSERT, because once the countdown and the loop are out of step each later check
        // would fail for the same reason.
        ASSERT_EQ(menu_countdown, count);
        title_menu_screen.draw();
        EXPECT_TRUE(shows_title()) << count;
        bool title_only = count >= 1 && count <= 9;
        EXPECT_EQ(row_is_empty(60), title_only) << count;
        EXPECT_EQ(row_is_empty(132), title_only) << count;
        if (title_only || count % 2 == 1)
            EXPECT_TRUE(row_is_empty(120)) << count;
        else
            EXPECT_TRUE(shows_highlight("INSTRUCTIONS", 120)) << count;
        EXPECT_EQ(title_menu_screen.is_done(), count == 0) << count;
        // No tick runs after 0, where the menu would start reading keys again.
        if (count > 0)
            run_menu_ticks("-");
    }
}

// Joined to a game online the match is the two machines': the menu keeps Start, Instructions
// and Exit, and they do what they did.
TEST_F(TitleMenuTest, AGameJoinedOnlineShowsStartInstructionsAndExit) {
    use_online_title_menu(true);
    title_menu_screen.enter();
    title_menu_screen.draw();
    EXPECT_TRUE(shows_highlight("START", 60));
    EXPECT_TRUE(shows_entry("Instructions", 72));
    EXPECT_TRUE(shows_entry("Exit", 84));
    EXPECT_TRUE(row_is_empty(96));
    // One Down reaches Instructions here, where the full menu would have Computer. The choice is
    // still reported as MENU_INSTRUCTIONS and not as the entry's place in the shorter list.
    run_menu_ticks("- D - S");
    EXPECT_TRUE(instructions_chosen && menu_confirmed);
    EXPECT_EQ(menu_choice, MENU_INSTRUCTIONS);
    // Drops the choice just made; during its countdown the keys that follow would do nothing.
    title_menu_screen.enter();
    run_menu_ticks("- U - S");
    EXPECT_TRUE(quit_requested) << "Up from Start wraps to Exit";
    // Escape also requests quitting but leaves menu_choice at MENU_ENTRY_COUNT, so this check
    // tells the two apart.
    EXPECT_EQ(menu_choice, MENU_EXIT) << "Exit, not Escape";
    // The wiring's lines: under the entries, a row apart, and at the foot, two of each at most.
    set_menu_note([] {
        // Lines are split at the newline. Each text carries a third line to show that it is left
        // out.
        MenuNote n;
        n.under_entries = "you play blue, player 2\nat 10.0.0.5\nthird";
        n.note = "joined to room K7XP2M\njoined directly\nthird";
        return n;
    });
    title_menu_screen.enter();
    title_menu_screen.draw();
    EXPECT_TRUE(shows_centred_text("you play blue, player 2", FIELD_W / 2, 108, col_white, -1));
    EXPECT_TRUE(shows_centred_text("at 10.0.0.5", FIELD_W / 2, 118, col_white, -1));
    EXPECT_TRUE(shows_centred_text("joined to room K7XP2M", FIELD_W / 2, 190, col_white, -1));
    EXPECT_TRUE(shows_centred_text("joined directly", FIELD_W / 2, 200, col_white, -1));
    // Lines here are 10 pixels apart, so a third one under the entries would follow 108 and 118 at
    // 128, and a third at the foot would follow 190 and 200 at 210.
    EXPECT_TRUE(row_is_empty(128));
    EXPECT_EQ(pixels_other_than(0, 210, FIELD_W - 1, 215, col_black), 0) << "above the pads";
    // Both settings outlast the screen's enter, so they are put back by hand. The checks above are
    // EXPECTs, which carry on after a failure, so these lines are still reached.
    set_menu_note(nullptr);
    use_online_title_menu(false);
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
    // With two long names, "pads: 1 " and ", 2 " take 12 of the 40 glyphs and each name gets 14 of
    // the other 28. Beside the four glyphs of F310 the long name gets 24. In the "cut at a space"
    // case 33 glyphs are free, but the 33rd would be a space, so the line ends at 39. With eight
    // pads some names vanish while their numbers stay.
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
    // Exit's row ends at 139 and the pads line starts at 216; with no problems or notes to tell,
    // the space between stays black.
    EXPECT_EQ(pixels_other_than(0, 140, FIELD_W - 1, 215, col_black), 0) << "below the entries";
    EXPECT_EQ(pixels_other_than(0, 224, FIELD_W - 1, FIELD_H - 1, col_black), 0) << "below";

    num_joysticks = 1;
    // Besides giving the menu a tick with the pad present, this releases the latches, so the Space
    // in the next script counts as a new press.
    run_menu_ticks("-");
    title_menu_screen.draw();
    EXPECT_TRUE(shows_centred_text("pad 1", FIELD_W / 2, 216, grey, -1));

    // The first S sets the countdown to 40 and 35 more ticks bring it to 5, inside the 9 to 1
    // stretch where the entries are gone.
    run_menu_ticks("S S*35");
    title_menu_screen.draw();
    EXPECT_TRUE(row_is_empty(216)) << "the title alone shows";
}

TEST(ProblemsLine, CountsTheProblemsAndNamesTheFile) {
    // "2 problems in pellmarsh.cfg: see Options" is exactly 40 glyphs. The last case would need 62
    // with its file name, so "the settings" takes the name's place and the line is 40 again.
    const struct {
        int problems;
        const char *file;
        const char *line;
    } cases[] = {
        {0, "pellmarsh.cfg", ""},
        {1, "pellmarsh.cfg", "1 problem in pellmarsh.cfg: see Options"},
        {2, "pellmarsh.cfg", "2 problems in pellmarsh.cfg: see Options"},
        {12, "my-own-settings-for-the-laptop.cfg", "12 problems in the settings: see Options"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(problems_line(c.problems, c.file), c.line) << c.problems;
}

// The file the game read has two mistakes: the menu says so between its entries and the pads.
TEST_F(TitleMenuTest, AFileWithProblemsIsNamedOnTheMenu) {
    TempFolder folder;
    const std::string path = folder.path + "/pellmarsh.cfg";
    // The two mistakes are a key name that is not known and a music level out of range; both must
    // be counted, though they sit in different sections.
    std::ofstream(path) << "[player2]\nup = ZZ\n[sound]\nmusic = 11\n";
    // Capturing keeps what load_config writes to stderr about the mistakes out of the test's
    // output.
    testing::internal::CaptureStderr();
    load_config(path);
    testing::internal::GetCapturedStderr();
    title_menu_screen.draw();
    EXPECT_TRUE(shows_centred_text("2 problems in pellmarsh.cfg: see Options", FIELD_W / 2, 160,
                                   col_white, -1));
    // Setting another path is enough to clear the line; the settings are not loaded again.
    set_config_path("");
    title_menu_screen.draw();
    EXPECT_TRUE(row_is_empty(160));
}

// A change the file could not take, the Computer menu's level among them, is named here once
// the match it led to is over, until a change is written.
TEST_F(TitleMenuTest, AFileThatCouldNotBeWrittenIsNamedOnTheMenu) {
    set_config_path("");
    // The result is not checked here: what matters is that the failure is kept and drawn by a
    // later frame.
    write_config_changes({{"computer", "level", "hard"}});
    title_menu_screen.draw();
    EXPECT_TRUE(shows_centred_text("no home folder to keep the settings in", FIELD_W / 2, 170,
                                   col_white, -1));
    TempFolder folder;
    set_config_path(folder.path + "/pellmarsh.cfg");
    // An ASSERT, since the empty row below means something only if the write went through.
    ASSERT_TRUE(write_config_changes({{"computer", "level", "hard"}}));
    title_menu_screen.draw();
    EXPECT_TRUE(row_is_empty(170));
}
