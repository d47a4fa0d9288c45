// Drawing the field: where truncation puts each shape, rings for carried balls, the lighter
// square in a player's own goal, the order of the layers and the three scoreboard lines.
#include "match_fixture.h"

namespace {

// The layout of every test here keeps the top left corner clear for the scoreboard.
class MatchDrawTest : public MatchTest {
  protected:
    void SetUp() override {
        MatchTest::SetUp();
        place_goal(0, 200.5f, 60.5f);
        place_goal(1, 250.5f, 180.5f);
    }
};

TEST_F(MatchDrawTest, ShapesSitWherePositionsTruncateTowardZero) {
    place_player(0, 100.5f, 120.5f);
    place_ball(0, -2.5f, 120.5f);
    place_ball(1, 100.9f, 200.9f);
    match_draw();

    // The square of a player at 100.5 runs from 94 to 106, both edges drawn.
    EXPECT_EQ(pixel(94, 120), col_green);
    EXPECT_EQ(pixel(106, 120), col_green);
    EXPECT_EQ(pixel(100, 114), col_green);
    EXPECT_EQ(pixel(100, 126), col_green);
    EXPECT_EQ(pixel(93, 120), col_black);
    EXPECT_EQ(pixel(107, 120), col_black);
    EXPECT_EQ(pixel(100, 113), col_black);
    EXPECT_EQ(pixel(100, 127), col_black);
    EXPECT_EQ(pixel(100, 120), col_black) << "an outline, not a filled square";

    // -2.5 becomes -2, not -3: the disc of radius 5 reaches x = 3.
    EXPECT_EQ(pixel(3, 120), col_red);
    EXPECT_EQ(pixel(4, 120), col_black);
    // 100.9 becomes 100, not 101.
    EXPECT_EQ(pixel(105, 200), col_red);
    EXPECT_EQ(pixel(106, 200), col_black);
    EXPECT_EQ(pixel(100, 205), col_red);
    EXPECT_EQ(pixel(100, 206), col_black);

    // Goal 1's centre 200.5 becomes 200: its circle passes through x = 237.
    EXPECT_EQ(pixel(237, 60), col_green);
    EXPECT_EQ(pixel(238, 60), col_black);
}

struct CarryCase {
    const char *name;
    int carried1, carried2;
};
void PrintTo(const CarryCase &c, std::ostream *os) {
    *os << c.name;
}

class CarriedRingTest : public MatchDrawTest, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(CarriedRingTest, ACarriedBallIsARingAndTheOthersAreDiscs) {
    place_ball(5, 150.5f, 120.5f);
    place_ball(6, 100.5f, 120.5f);
    match.carried_ball[0] = GetParam().carried1;
    match.carried_ball[1] = GetParam().carried2;
    match_draw();

    const bool ring = GetParam().carried1 == 5 || GetParam().carried2 == 5;
    EXPECT_EQ(pixel(155, 120), col_red);
    EXPECT_EQ(pixel(150, 120), ring ? col_black : col_red);
    EXPECT_EQ(pixel(100, 120), col_red) << "ball 6 is carried by nobody";
}

INSTANTIATE_TEST_SUITE_P(Carriers, CarriedRingTest,
                         ::testing::Values(CarryCase{"Nobody", -1, -1}, CarryCase{"Player1", 5, -1},
                                           CarryCase{"Player2", -1, 5}, CarryCase{"Both", 5, 5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MatchDrawTest, OnlyAPlayerInItsOwnGoalTurnsLighter) {
    const int light_green = makecol(100, 255, 100), light_blue = makecol(100, 100, 255);
    // Each player either right of its own goal's centre by 37 (in it, on its rim) or by 38 (out);
    // out of its own goal, each stands well inside the other's.
    struct {
        bool in1, in2;
        int square1, square2;
    } cases[] = {{false, false, col_green, col_blue},
                 {true, false, light_green, col_blue},
                 {false, true, col_green, light_blue},
                 {true, true, light_green, light_blue}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.in1) + std::to_string(c.in2));
        place_goal(0, 100.5f - (c.in1 ? 37 : 38), 120.5f);
        place_goal(1, 150.5f - (c.in2 ? 37 : 38), 120.5f);
        place_player(0, 100.5f, 120.5f);
        place_player(1, 150.5f, 120.5f);
        match_draw();
        EXPECT_EQ(pixel(94, 120), c.square1);
        EXPECT_EQ(pixel(144, 120), c.square2);
        EXPECT_EQ(pixel(static_cast<int>(match.goal_pos[0].x), 83), col_green)
            << "the goal keeps its colour";
        EXPECT_EQ(pixel(static_cast<int>(match.goal_pos[1].x), 157), col_blue)
            << "the goal keeps its colour";
    }
}

TEST_F(MatchDrawTest, LayersGoFromBlackThroughGoalsBallsAndPlayersToTheScoreboard) {
    place_goal(0, 150.5f, 120.5f);
    place_goal(1, 150.5f, 120.5f);
    // Out of its own goal, the bottom edge of its square on the circle's top.
    place_player(0, 150.5f, 77.5f);
    place_player(1, 300.5f, 220.5f);
    place_ball(0, 187.5f, 120.5f); // on the circle's right edge
    place_ball(1, 10.5f, 8.5f);    // under the time line
    match_draw();

    EXPECT_EQ(pixel(319, 0), col_black);
    EXPECT_EQ(pixel(150, 157), col_blue) << "player 2's goal over player 1's";
    EXPECT_EQ(pixel(187, 120), col_red) << "a ball over the goals";
    EXPECT_EQ(pixel(150, 83), col_green) << "a player over the goals";
    EXPECT_TRUE(any_pixel(5, 5, 15, 12, col_white));
    EXPECT_TRUE(any_pixel(5, 5, 15, 12, col_red)) << "the text has no background";
}

TEST_F(MatchDrawTest, TheScoreboardIsThreeLinesInTheTopLeftCorner) {
    match.ticks_left = 17 * TICK_RATE;
    match.score[0] = 12;
    match.blasts_left[0] = 1;
    match.score[1] = 0;
    match.blasts_left[1] = 0;
    match_draw();

    // Goal 1's circle starts right of x = 160; everything left of it is the scoreboard's.
    BITMAP *want = create_bitmap(160, 40);
    clear_to_color(want, col_black);
    textout_ex(want, font, "time: 17", 5, 5, col_white, -1);
    textout_ex(want, font, "p1: 12 (1/3)", 5, 15, col_green, -1);
    textout_ex(want, font, "p2: 0 (0/3)", 5, 25, col_blue, -1);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            differing += pixel(x, y) != getpixel(want, x, y);
    destroy_bitmap(want);
    EXPECT_EQ(differing, 0);
}

} // namespace
