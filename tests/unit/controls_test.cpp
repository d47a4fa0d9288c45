// The seam between whoever plays and the rules: each player's six controls, read once per tick
// from its keys, or from a source that plays it instead.
#include "match_fixture.h"

#include "shell/controls.h"

namespace {

using ControlsTest = MatchTest;

// Each key alone holds one control of one player, in the order up, down, left, right, blast,
// let go.
TEST_F(ControlsTest, EachKeyHoldsOneControlOfItsOwnPlayer) {
    struct Case {
        int key;
        const char *p1, *p2;
    };
    const Case cases[] = {
        {KEY_UP, "#.....", "......"},   {KEY_DOWN, ".#....", "......"},
        {KEY_LEFT, "..#...", "......"}, {KEY_RIGHT, "...#..", "......"},
        {KEY_M, "....#.", "......"},    {KEY_SPACE, ".....#", "......"},
        {KEY_W, "......", "#....."},    {KEY_S, "......", ".#...."},
        {KEY_A, "......", "..#..."},    {KEY_D, "......", "...#.."},
        {KEY_U, "......", "....#."},    {KEY_Y, "......", ".....#"},
        {KEY_ESC, "......", "......"},  {KEY_ENTER, "......", "......"},
    };
    for (const Case &c : cases) {
        release_all_keys();
        press(c.key);
        EXPECT_EQ(held_string(read_player_controls(0)), c.p1) << scancode_to_name(c.key);
        EXPECT_EQ(held_string(read_player_controls(1)), c.p2) << scancode_to_name(c.key);
    }
}

// Keys of the player's own choosing replace its keys of old, and the match follows them.
TEST_F(ControlsTest, TheBoundKeysPlayTheMatchAndTheOldOnesNoLonger) {
    Bindings b = default_bindings();
    b.key[1][ACTION_UP] = KEY_Z;
    b.key[1][ACTION_LEFT] = KEY_Q;
    b.key[0][ACTION_BLAST] = KEY_RCONTROL;
    set_bindings(b);
    press(KEY_W);
    press(KEY_A);
    press(KEY_M);
    tick(3);
    EXPECT_EQ(match.player_pos[1].y, 180.5f);
    EXPECT_EQ(match.player_pos[1].x, 260.5f);
    EXPECT_EQ(match.blasts_left[0], 3);
    release_all_keys();
    press(KEY_Z);
    press(KEY_Q);
    press(KEY_RCONTROL);
    tick(3);
    EXPECT_EQ(match.player_pos[1].y, 174.5f);
    EXPECT_EQ(match.player_pos[1].x, 254.5f);
    EXPECT_EQ(match.blasts_left[0], 2);
}

// A stand-in for a computer player: walks right and holds blast from its third tick on.
int source_calls = 0;
PlayerControls walk_right_and_blast(int p) {
    EXPECT_EQ(p, 1);
    ++source_calls;
    PlayerControls c;
    c.right = true;
    c.blast = source_calls >= 3;
    return c;
}

TEST_F(ControlsTest, ASourcePlaysItsPlayerThroughTheSameRulesAndTheKeysNoLonger) {
    place_goal(1, 200.5f, 120.5f);
    source_calls = 0;
    set_controls_source(1, walk_right_and_blast);
    press(KEY_A); // player 2's own key: ignored while the source plays it
    press(KEY_RIGHT);

    tick(10);

    EXPECT_EQ(source_calls, 10) << "read once per tick";
    EXPECT_EQ(match.player_pos[1].x, 220.5f);
    EXPECT_EQ(match.player_pos[0].x, 80.5f) << "player 1 keeps its keys";
    EXPECT_EQ(match.blasts_left[1], 2) << "a blast held for eight ticks fires once";

    set_controls_source(1, nullptr);
    tick(5);
    EXPECT_EQ(match.player_pos[1].x, 210.5f) << "back on its keys";
}

// The tick that runs the clock out reads nobody's controls.
TEST_F(ControlsTest, TheLastTickReadsNoControls) {
    source_calls = 0;
    set_controls_source(1, walk_right_and_blast);
    match.ticks_left = 2;
    tick(3);
    EXPECT_EQ(source_calls, 1);
}

} // namespace
