// Drawing the field: where truncation puts each shape, rings for carried balls, the lighter
// square in a player's own goal, the order of the layers and the three scoreboard lines.
#include "match_fixture.h"

#include "match/blast_rings.h"

#include <cmath>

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

// The pixels of a ring of this radius round (cx, cy) that show the colour, of all it has.
struct RingPixels {
    int shown = 0;
    int all = 0;
};
RingPixels ring_pixels(int cx, int cy, int radius, int colour) {
    BITMAP *ring = create_bitmap(FIELD_W, FIELD_H);
    clear_to_color(ring, col_black);
    circle(ring, cx, cy, radius, col_white);
    RingPixels n;
    for (int y = 0; y < FIELD_H; ++y)
        for (int x = 0; x < FIELD_W; ++x)
            if (getpixel(ring, x, y) == col_white) {
                ++n.all;
                n.shown += pixel(x, y) == colour;
            }
    destroy_bitmap(ring);
    return n;
}

class BlastRingTest : public MatchTest {
  protected:
    void SetUp() override {
        MatchTest::SetUp();
        place_goal(0, 260.5f, 60.5f);
        place_goal(1, 260.5f, 180.5f);
        place_player(0, 120.5f, 130.5f);
        // In reach: pushed away from where the blast fired.
        place_ball(0, 140.5f, 130.5f);
    }
};

// For the third of a second after a blast a ring in the blaster's colour grows from where it
// fired, the centre the balls move away from, to the blast's reach of 60 pixels, then is gone.
TEST_F(BlastRingTest, ARingGrowsFromTheBlastToItsReachForAThirdOfASecond) {
    fire(0);
    ASSERT_EQ(match.blasts_left[0], BLASTS_PER_MATCH - 1);
    const Vec2 from = match.ball_push_from[0];
    EXPECT_EQ(match_blast_rings().of[0].at.x, from.x);
    EXPECT_EQ(match_blast_rings().of[0].at.y, from.y);
    int last_radius = 0;
    for (int age = 0; age < BLAST_RING_TICKS; ++age) {
        ASSERT_EQ(match_blast_rings().of[0].age, age);
        const int radius = blast_ring_radius(age);
        EXPECT_GT(radius, last_radius) << age;
        last_radius = radius;
        match_draw();
        const RingPixels n = ring_pixels(120, 130, radius, col_green);
        EXPECT_GT(n.shown, n.all * 9 / 10) << "age " << age << ", radius " << radius;
        tick();
    }
    EXPECT_EQ(last_radius, 60);
    match_draw();
    EXPECT_EQ(ring_pixels(120, 130, 60, col_green).shown, 0) << "gone after 15 ticks";
    EXPECT_EQ(match_blast_rings().of[1].age, BLAST_RING_TICKS) << "player 2 fired nothing";
}

// Both players blast in one tick, each with a ring of its own colour; a new match has none.
TEST_F(BlastRingTest, EachBlasterHasItsOwnRingAndANewMatchNone) {
    place_player(1, 200.5f, 100.5f);
    release(KEY_BLAST[0]);
    release(KEY_BLAST[1]);
    tick();
    press(KEY_BLAST[0]);
    press(KEY_BLAST[1]);
    tick();
    release(KEY_BLAST[0]);
    release(KEY_BLAST[1]);
    tick(4);
    match_draw();
    EXPECT_GT(ring_pixels(120, 130, blast_ring_radius(4), col_green).shown, 0);
    EXPECT_GT(ring_pixels(200, 100, blast_ring_radius(4), col_blue).shown, 0)
        << "no ball in reach: round where player 2 stands";
    match_enter();
    EXPECT_EQ(match_blast_rings().of[0].age, BLAST_RING_TICKS);
    EXPECT_EQ(match_blast_rings().of[1].age, BLAST_RING_TICKS);
}

// The ring lies over the field and under the scoreboard, whose every glyph stays whole.
TEST_F(BlastRingTest, TheRingLiesUnderTheScoreboard) {
    place_player(0, 40.5f, 30.5f);
    place_ball(0, 60.5f, 30.5f);
    fire(0);
    tick(5);
    match_draw();
    EXPECT_GT(ring_pixels(40, 30, blast_ring_radius(5), col_green).shown, 0);
    const Scoreboard board = scoreboard(match);
    BITMAP *text = create_bitmap(FIELD_W, 40);
    clear_to_color(text, col_black);
    textout_ex(text, font, board.time_text, 5, 5, col_white, -1);
    int glyph_pixels = 0, covered = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < FIELD_W; ++x)
            if (getpixel(text, x, y) == col_white) {
                ++glyph_pixels;
                covered += pixel(x, y) != col_white;
            }
    destroy_bitmap(text);
    EXPECT_GT(glyph_pixels, 0);
    EXPECT_EQ(covered, 0);
}

} // namespace
