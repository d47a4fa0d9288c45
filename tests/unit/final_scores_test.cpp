// The final scores screen: what opening it does, the verdict for each outcome as a whole
// frame, and how Space and Escape close it.
#include "match_fixture.h"

#include "match/computer_seat.h"
#include "match/final_scores.h"

namespace {

using FinalScoresTest = GameTest;

TEST_F(FinalScoresTest, OpeningDropsPendingTicksAndPlaysTheTargetSoundSlowly) {
    quit_requested = true;
    esc_was_down = false;
    pending_ticks.store(7);

    final_scores_screen.enter();

    EXPECT_EQ(pending_ticks.load(), 0);
    EXPECT_FALSE(quit_requested);
    EXPECT_FALSE(final_scores_screen.is_done());
    EXPECT_TRUE(esc_was_down);
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{played_sound(SND_TARGET, 200)}))
        << "the match's music goes on playing";
}

// Every line is centred on x = 150: its left edge is 150 minus half its width.
void centred(BITMAP *bmp, const char *text, int y, int colour) {
    textout_ex(bmp, font, text, 150 - text_length(font, text) / 2, y, colour, -1);
}

struct VerdictCase {
    const char *name;
    int score1, score2;
    const char *verdict;
    int colour_of_verdict; // 0 green, 1 blue, 2 white
    // Player 2 is the computer: its line and its win name it so.
    bool computer = false;
    // So is player 1: each side goes by its colour too.
    bool both_computers = false;
    const char *line1 = "player 1 score:";
    const char *line2 = "player 2 score:";
};
void PrintTo(const VerdictCase &c, std::ostream *os) {
    *os << c.name;
}

class VerdictTest : public FinalScoresTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(VerdictTest, DrawsBothScoresAndTheVerdictInItsColour) {
    const VerdictCase &c = GetParam();
    match.score[0] = c.score1;
    match.score[1] = c.score2;
    if (c.computer)
        play_by_computer(1, ComputerLevel::Hard);
    if (c.both_computers)
        play_by_computer(0, ComputerLevel::Easy);
    final_scores_screen.enter();
    final_scores_screen.draw();

    const int colours[] = {col_green, col_blue, col_white};
    const std::string line1 = c.line1 + std::to_string(c.score1);
    const std::string line2 = c.line2 + std::to_string(c.score2);
    BITMAP *want = create_bitmap(FIELD_W, FIELD_H);
    clear_to_color(want, col_black);
    centred(want, "your final scores were:", 25, col_white);
    centred(want, line1.c_str(), 40, col_green);
    centred(want, line2.c_str(), 55, col_blue);
    centred(want, c.verdict, 70, colours[c.colour_of_verdict]);
    centred(want, "Space: back to the menu", 216, makecol(160, 160, 160));
    int differing = 0;
    for (int y = 0; y < FIELD_H; ++y)
        for (int x = 0; x < FIELD_W; ++x)
            differing += pixel(x, y) != getpixel(want, x, y);
    destroy_bitmap(want);
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, VerdictTest,
    ::testing::Values(VerdictCase{"Player1ByOne", 5, 4, "player 1 wins", 0},
                      VerdictCase{"Player2ByOne", 3, 4, "player 2 wins", 1},
                      VerdictCase{"NilNil", 0, 0, "a joyous draw occurred", 2},
                      VerdictCase{"AllTwenty", 20, 20, "a joyous draw occurred", 2},
                      VerdictCase{"ComputerByOne", 3, 4, "the computer wins", 1, true, false,
                                  "player 1 score:", "computer score:"},
                      VerdictCase{"PlayerOneBeatsTheComputer", 5, 4, "player 1 wins", 0, true,
                                  false, "player 1 score:", "computer score:"},
                      VerdictCase{"DrawWithTheComputer", 2, 2, "a joyous draw occurred", 2, true,
                                  false, "player 1 score:", "computer score:"},
                      VerdictCase{"TheComputerBeatsItself", 6, 2, "the computer (green) wins", 0,
                                  true, true, "computer (green) score:", "computer (blue) score:"},
                      VerdictCase{"TheOtherComputerWins", 1, 2, "the computer (blue) wins", 1, true,
                                  true, "computer (green) score:", "computer (blue) score:"}),
    [](const auto &info) { return std::string(info.param.name); });

// Space is player 1's drop key, often held as the clock runs out: like Escape, a key held when
// the screen opens must be let go and pressed again.
TEST_F(FinalScoresTest, AKeyHeldFromTheMatchClosesItOnlyWhenPressedAgain) {
    for (int k : {KEY_SPACE, KEY_ESC}) {
        reset_shared_state();
        release_all_keys();
        press(k);
        final_scores_screen.enter();
        run_ticks(final_scores_screen.update, 5);
        EXPECT_FALSE(final_scores_screen.is_done()) << k;
        release(k);
        final_scores_screen.update();
        EXPECT_FALSE(final_scores_screen.is_done()) << k;
        press(k);
        final_scores_screen.update();
        EXPECT_TRUE(final_scores_screen.is_done()) << k;
    }
}

// From the clock's last tick to the verdict: the scores shown are those the match left.
TEST_F(FinalScoresTest, AMatchRunOutShowsItsOwnScores) {
    match_enter();
    for (int i = 0; i < BALL_COUNT; ++i)
        match.ball_pos[i] = parked_spot(i);
    match.goal_pos[0] = match.player_pos[0] = {60.5f, 60.5f};
    match.goal_pos[1] = match.player_pos[1] = {260.5f, 180.5f};
    match.ball_pos[0] = match.goal_pos[1];
    run_ticks(match_update, MATCH_TICKS);
    ASSERT_TRUE(match_over);

    final_scores_screen.enter();
    final_scores_screen.draw();
    // "player 2 wins" is 13 glyphs, its left edge at 150 - 52.
    EXPECT_TRUE(any_pixel(98, 70, 98 + 13 * 8 - 1, 77, col_blue));
    EXPECT_FALSE(any_pixel(0, 70, FIELD_W - 1, 77, col_green));
}

} // namespace
