/*
 * Drives the instructions screen the way a game loop would and checks the result in globals and
 * drawn pixels. A test calls enter(), feeds one set of keys per update() through page_ticks(),
 * then may call draw() and read the picture back. The page number, Escape latch, keys, bindings
 * and pad count are shared globals, so the key and latch tables reset them before each case, while
 * the controls table overwrites the ones it needs. The last test runs the real title menu first,
 * because the page inherits its latch.
 */
#include "support.h"

#include "screens/how_to_play.h"
#include "screens/instructions.h"
#include "screens/title_menu.h"
#include "shell/config_file.h"
#include "shell/controls.h"

#include <string>
#include <vector>

namespace {

// One tick per character: S(pace), E(scape), B(oth), R(ight), L(eft) or '-' for none. Returns
// the tick (from 1) on which the page closed, or 0 if it stayed open.
int page_ticks(const std::string &ticks) {
    // Every tick rewrites all four keys, so a repeated letter is a key held down and '-' lets go:
    // "SS" is one long press, "S-S" two presses. The last tick's keys stay set on return.
    for (size_t i = 0; i < ticks.size(); ++i) {
        key[KEY_SPACE] = ticks[i] == 'S' || ticks[i] == 'B';
        key[KEY_ESC] = ticks[i] == 'E' || ticks[i] == 'B';
        key[KEY_RIGHT] = ticks[i] == 'R';
        key[KEY_LEFT] = ticks[i] == 'L';
        instructions_screen.update();
        // Asked after the update, so "--E" closes at i = 2 and returns 3.
        if (instructions_screen.is_done())
            return static_cast<int>(i) + 1;
    }
    return 0;
}

using InstructionsTest = GameTest;

} // namespace

TEST_F(InstructionsTest, EnteringShowsPageZeroWithTheStoryTrack) {
    // A page other than 0 beforehand, or the check could pass without enter() resetting anything.
    instructions_page = 3;
    instructions_screen.enter();
    EXPECT_EQ(instructions_page, 0);
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{played_music(MUS_STORY), stopped_music()}));
}

// The players' lines follow the rest of the game: player 1 is the arrow-key player. The last line
// tells a player on their own how to get a rival.
TEST_F(InstructionsTest, PageShowsFiveCentredWhiteLinesOnBlackCells) {
    instructions_screen.enter();
    instructions_screen.draw();
    const struct {
        const char *text;
        int y;
    } lines[] = {{"Get all ball", 50},
                 {"before time runs out.", 65},
                 {"player 1: up/down/left/right/space/m", 80},
                 {"player 2: wsadyu", 95},
                 {"play alone: Computer, on the menu", 110}};
    for (const auto &l : lines)
        EXPECT_TRUE(shows_centred_text(l.text, FIELD_W / 2, l.y, col_white, col_black)) << l.text;
}

// Each player's keys as the controls' file gives them, by the file's names, and its pad's buttons,
// counted from 1 as the file counts them, when that pad is there.
TEST_F(InstructionsTest, ThePageShowsTheControlsInEffect) {
    // A null player1 or player2 leaves that section out of the file. The pad and button numbers
    // count from 0 here and from 1 on the page: pad 0 with pad_blast 2 reads "pad 1: button 3
    // blasts".
    struct Case {
        const char *what;
        const char *player1;
        const char *player2;
        int pads_plugged;
        int pad[PLAYER_COUNT];
        int pad_blast;
        std::vector<std::string> lines;
    };
    const std::string aim[] = {"Get all ball", "before time runs out."};
    const std::string defaults[] = {"player 1: up/down/left/right/space/m", "player 2: wsadyu"};
    const std::string alone = "play alone: Computer, on the menu";
    // In the case of long names, the full line would be 49 characters and comes out at 40.
    // ENTER_PAD first drops from nine letters to five, level with the others; then five of the six
    // lose one more, the last ones first, so only 8_pad keeps five. In the Z Q S D case the line
    // runs up, down, left, right whatever the file's order, and the unnamed keys keep their
    // defaults, y and u.
    const Case cases[] = {
        {"the defaults, no pad",
         nullptr,
         nullptr,
         0,
         {0, 1},
         0,
         {aim[0], aim[1], defaults[0], defaults[1], alone}},
        {"player 2 on Z Q S D",
         nullptr,
         "up=Z\nleft=Q\ndown=S\nright=D",
         0,
         {0, 1},
         0,
         {aim[0], aim[1], defaults[0], "player 2: zsqdyu", alone}},
        {"names too long for the line are cut, the longest first",
         "up=8_PAD\ndown=2_PAD\nleft=4_PAD\nright=6_PAD\ndrop=0_PAD\nblast=ENTER_PAD",
         nullptr,
         0,
         {0, 1},
         0,
         {aim[0], aim[1], "player 1: 8_pad/2_pa/4_pa/6_pa/0_pa/ente", defaults[1], alone}},
        {"player 1's pad there, player 2's not",
         nullptr,
         nullptr,
         1,
         {0, 1},
         2,
         {aim[0], aim[1], defaults[0], "pad 1: button 3 blasts, 2 lets go", defaults[1], alone}},
        {"both pads there, swapped",
         nullptr,
         nullptr,
         2,
         {1, 0},
         0,
         {aim[0], aim[1], defaults[0], "pad 2: button 1 blasts, 2 lets go", defaults[1],
          "pad 1: button 1 blasts, 2 lets go", alone}},
        {"a pad there that nobody plays",
         nullptr,
         nullptr,
         1,
         {NO_PAD, NO_PAD},
         0,
         {aim[0], aim[1], defaults[0], defaults[1], alone}},
    };
    for (const Case &c : cases) {
        std::string file;
        if (c.player1)
            file += std::string("[player1]\n") + c.player1 + "\n";
        if (c.player2)
            file += std::string("[player2]\n") + c.player2 + "\n";
        std::vector<std::string> problems;
        Bindings b = parse_config("test.cfg", file, problems).bindings;
        // The message is evaluated only when the assertion fails, so front() is never called on an
        // empty list.
        ASSERT_TRUE(problems.empty()) << c.what << ": " << problems.front();
        for (int p = 0; p < PLAYER_COUNT; ++p) {
            b.pad[p] = c.pad[p];
            b.pad_blast[p] = c.pad_blast;
        }
        // Bindings and pad count are both replaced before the lines are built, so nothing of the
        // previous case shows through: a pad's line depends on the two together.
        set_bindings(b);
        num_joysticks = c.pads_plugged;
        EXPECT_EQ(instruction_lines(), c.lines) << c.what;
    }
}

// The lines keep the page's rows, 15 pixels apart, however many there are.
TEST_F(InstructionsTest, APadsLineTakesTheNextRowAndPushesTheRestDown) {
    num_joysticks = 1;
    instructions_screen.enter();
    instructions_screen.draw();
    const struct {
        const char *text;
        int y;
    } lines[] = {{"player 1: up/down/left/right/space/m", 80},
                 {"pad 1: button 1 blasts, 2 lets go", 95},
                 {"player 2: wsadyu", 110},
                 {"play alone: Computer, on the menu", 125}};
    for (const auto &l : lines)
        EXPECT_TRUE(shows_centred_text(l.text, FIELD_W / 2, l.y, col_white, col_black)) << l.text;
    // The last line starts at 125 and its cells end at 132, so 133 to 225 must be empty down to
    // the hint at 226.
    EXPECT_EQ(pixels_other_than(0, 133, FIELD_W - 1, 225, col_black), 0);
    EXPECT_TRUE(shows_centred_text("Right or Space: how to play", FIELD_W / 2, 226,
                                   makecol(160, 160, 160), -1));
}

TEST_F(InstructionsTest, KeysTurnThePageAndCloseIt) {
    struct Case {
        const char *what;
        bool esc_was_down;
        const char *ticks;
        int closes_on;
        int page;
    };
    // For example, "-S-S" turns the page on tick 2 and closes it on tick 4. With the latch down,
    // "E-E-E--E" never closes: letting go of Escape does not wake it, since the page leaves the
    // latch alone.
    const Case cases[] = {
        {"Space down as the page opens waits to be let go, then turns the page", false, "SSSS-S", 0,
         1},
        {"Right turns the page and Left back", false, "-R-L", 0, 0},
        {"Right held turns it once", false, "-RRRR", 0, 1},
        {"a fresh Space closes the second page", false, "-S-S", 4, 1},
        {"the Space that turned the page does not close it", false, "-SSSS", 0, 1},
        {"Escape with the menu's latch up", false, "--E", 3, 0},
        {"... and from the second page", false, "-R-E", 4, 1},
        {"Escape held through the menu's choice stays deaf", true, "E-E-E--E", 0, 0},
        {"... and Space still closes", true, "E-S-S", 5, 1},
    };
    for (const Case &c : cases) {
        reset_shared_state();
        // Set after the reset and before enter(), so each case starts from its own latch.
        esc_was_down = c.esc_was_down;
        instructions_screen.enter();
        EXPECT_EQ(page_ticks(c.ticks), c.closes_on) << c.what;
        EXPECT_EQ(instructions_page, c.page) << c.what;
        EXPECT_EQ(esc_was_down, c.esc_was_down) << c.what << ": the page never writes the latch";
    }
}

TEST_F(InstructionsTest, TheFrameOfThePassThatClosesItIsBlack) {
    instructions_screen.enter();
    // The leading '-' matters: a Space already down on the first tick would be ignored until let
    // go.
    page_ticks("-S-S");
    instructions_screen.draw();
    EXPECT_EQ(pixels_other_than(0, 0, FIELD_W - 1, FIELD_H - 1, col_black), 0);
}

// The second page: each picture in its row's box on the left, drawn with the match's pieces in
// the palette's colours, and its words beside it.
TEST_F(InstructionsTest, TheSecondPageShowsEachPictureBesideItsWords) {
    instructions_screen.enter();
    page_ticks("-R");
    ASSERT_EQ(instructions_page, 1);
    instructions_screen.draw();
    EXPECT_TRUE(shows_centred_text("How to play", FIELD_W / 2, 10, col_white, -1));
    // Which colours each picture shows: players, balls, both, or only the white of a key.
    const struct {
        bool player, ball;
    } pictures[HOW_TO_PLAY_PICTURES] = {
        {true, true}, {true, true}, {true, true}, {true, true}, {false, false}};
    for (int i = 0; i < HOW_TO_PLAY_PICTURES; ++i) {
        // Boxes are stacked without gap or overlap, each ending one row above the next one's top.
        const int top = 26 + HOW_TO_PLAY_H * i;
        const int bottom = top + HOW_TO_PLAY_H - 1;
        EXPECT_EQ(any_pixel(8, top, 8 + HOW_TO_PLAY_W - 1, bottom, col_green), pictures[i].player)
            << i;
        EXPECT_EQ(any_pixel(8, top, 8 + HOW_TO_PLAY_W - 1, bottom, col_red), pictures[i].ball) << i;
        // Catches an empty box, which the colour checks alone would let through for the last
        // picture.
        EXPECT_NE(pixels_other_than(8, top, 8 + HOW_TO_PLAY_W - 1, bottom, col_black), 0) << i;
        const std::vector<std::string> lines = how_to_play_lines(i);
        // Centres the block of words in its box at 10 pixels a line: two lines take 20, so the
        // first starts at top + (HOW_TO_PLAY_H - 20) / 2 + 1.
        const int first = top + (HOW_TO_PLAY_H - 10 * static_cast<int>(lines.size())) / 2 + 1;
        for (size_t l = 0; l < lines.size(); ++l) {
            EXPECT_LE(lines[l].size(), 27u) << lines[l];
            EXPECT_TRUE(
                shows_text(lines[l].c_str(), 100, first + 10 * static_cast<int>(l), col_white, -1))
                << lines[l];
        }
    }
    // Nothing of the pictures strays out of their column.
    EXPECT_FALSE(any_pixel(8 + HOW_TO_PLAY_W, 26, 99, FIELD_H - 1, col_green));
    // Red is ruled out over the words too, up to the right edge; green only in the gap before
    // them.
    EXPECT_FALSE(any_pixel(8 + HOW_TO_PLAY_W, 0, FIELD_W - 1, FIELD_H - 1, col_red));
}

// The Escape latch the page reads is the one the menu left on the tick of the choice.
TEST_F(InstructionsTest, EscapeLatchComesFromTheMenusChoiceTick) {
    struct Case {
        const char *what;
        bool esc_held;
        int closes_on;
    };
    const Case cases[] = {{"Escape held since before the menu opened", true, 0},
                          {"Escape up at the choice", false, 2}};
    for (const Case &c : cases) {
        reset_shared_state();
        key[KEY_ESC] = c.esc_held;
        title_menu_screen.enter();
        // Up twice, round from Start to Exit and on to Instructions.
        for (int press = 0; press < 2; ++press) {
            // Up is released for a tick before each press, so that the two count as separate
            // presses.
            key[KEY_UP] = false;
            title_menu_screen.update();
            key[KEY_UP] = true;
            title_menu_screen.update();
        }
        key[KEY_UP] = false;
        title_menu_screen.update();
        key[KEY_SPACE] = true;
        title_menu_screen.update();
        // Space is let go before the page opens, while Escape stays as the case set it until
        // page_ticks() takes over.
        key[KEY_SPACE] = false;
        while (!title_menu_screen.is_done())
            title_menu_screen.update();
        // One press too few would land on Exit, so both flags are checked before the page is
        // entered.
        ASSERT_TRUE(instructions_chosen) << c.what;
        ASSERT_FALSE(quit_requested) << c.what;
        instructions_screen.enter();
        EXPECT_EQ(page_ticks("-E-E-E"), c.closes_on) << c.what;
    }
}
