// Dealing a match: the layouts of a run as written down, the 44 draws of rand() a deal takes,
// what every deal resets, and the scores counted from the dealt layout.
#include "match_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Positions a deal is expected to produce. Players are left out because they start on their goal
// centres.
struct Layout {
    Vec2 goal[PLAYER_COUNT];
    Vec2 ball[BALL_COUNT];
};

// Match n of a run (from 1) as written down in tests/data/unseeded_deals.txt.
Layout written_deal(int n) {
    // The path is joined from adjacent string literals, so the macro must expand to a literal.
    std::ifstream in(PELLMARSH_TEST_DATA "/unseeded_deals.txt");
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
    // and the zeroed layout is still returned.
    EXPECT_TRUE(in) << "cannot read the written deals";
    Layout l{};
    // Matches count from 1, so lines before the first "match" line belong to no match that is
    // asked for.
    int current = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string what;
        int i = 0;
        fields >> what;
        if (what == "match")
            fields >> current;
        else if (current == n && what == "goal" && fields >> i)
            fields >> l.goal[i].x >> l.goal[i].y;
        else if (current == n && what == "ball" && fields >> i)
            fields >> l.ball[i].x >> l.ball[i].y;
    }
    // The whole file is read each time, and a match number that is not in it gives all zeros.
    return l;
}

// An unseeded generator starts as srand(1) leaves it; starting from there keeps these tests
// true even when something else in the process has drawn before them.
void restart_generator() {
    // The C standard has rand() behave as if srand(1) had been called when no seed was set.
    std::srand(1);
}

// Exact comparison is intended: a deal must reproduce the written positions, not come close to
// them.
void expect_dealt(const Layout &want) {
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        SCOPED_TRACE("player " + std::to_string(p + 1));
        EXPECT_EQ(match.goal_pos[p].x, want.goal[p].x);
        EXPECT_EQ(match.goal_pos[p].y, want.goal[p].y);
        EXPECT_EQ(match.player_pos[p].x, want.goal[p].x);
        EXPECT_EQ(match.player_pos[p].y, want.goal[p].y);
    }
    for (int i = 0; i < BALL_COUNT; ++i) {
        SCOPED_TRACE("ball " + std::to_string(i));
        EXPECT_EQ(match.ball_pos[i].x, want.ball[i].x);
        EXPECT_EQ(match.ball_pos[i].y, want.ball[i].y);
    }
}

using MatchSetupTest = GameTest;

// The value after 44 plain draws is noted, then the generator is restarted and a deal made. The
// next draw equals that value if the deal moved the generator on by the same amount.
TEST_F(MatchSetupTest, FirstDealTakesExactly44Draws) {
    restart_generator();
    for (int i = 0; i < 44; ++i)
        std::rand();
    const int after_44 = std::rand();
    restart_generator();
    match_enter();
    expect_dealt(written_deal(1));
    EXPECT_EQ(std::rand(), after_44) << "a deal draws 44 values, no more and no fewer";
}

TEST_F(MatchSetupTest, EachMatchOfARunDealsTheNextLayout) {
    // Restarted once, outside the loop, because each deal must go on from where the previous one
    // left the generator. Restarting inside would deal the first layout every time.
    restart_generator();
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("match " + std::to_string(n));
        match_enter();
        expect_dealt(written_deal(n));
    }
}

TEST_F(MatchSetupTest, DealStartsAfreshWhateverThePreviousMatchLeft) {
    // The values set from here on all differ from what a deal should leave, so a field the deal
    // forgot to reset shows up below.
    quit_requested = match_over = true;
    match.ticks_left = -3;
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        match.carried_ball[p] = 7 + p;
        match.blasts_left[p] = p;
        match.blast_key_latch[p] = false;
    }
    for (int i = 0; i < BALL_COUNT; ++i) {
        match.ball_pushed[i] = true;
        match.ball_push_ticks[i] = 12;
    }

    match_enter();

    EXPECT_FALSE(match_is_done());
    EXPECT_FALSE(quit_requested);
    EXPECT_FALSE(match_over);
    EXPECT_EQ(match.ticks_left, 1350);
    EXPECT_STREQ(scoreboard(match).time_text, "time: 30");
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        EXPECT_EQ(match.carried_ball[p], -1);
        EXPECT_EQ(match.blasts_left[p], 3);
        // Set, not clear: a blast key already held when the match opens must be let go before it
        // can fire.
        EXPECT_TRUE(match.blast_key_latch[p]);
    }
    for (int i = 0; i < BALL_COUNT; ++i) {
        EXPECT_FALSE(match.ball_pushed[i]) << "ball " << i;
        EXPECT_EQ(match.ball_push_ticks[i], 0) << "ball " << i;
    }
}

// srand(3) deals balls into both goals, a different number into each, which the scoreboard
// must show before the first tick.
TEST_F(MatchSetupTest, ScoresAreCountedFromTheDealtLayout) {
    // The layout for a seed depends on the C library's rand(), so the three assertions below check
    // that this one still suits the test before the scores are compared.
    std::srand(3);
    match_enter();
    int in_goal[PLAYER_COUNT] = {balls_in_goal(0), balls_in_goal(1)};
    ASSERT_GT(in_goal[0], 0) << "choose a seed whose deal puts balls in both goals";
    ASSERT_GT(in_goal[1], 0) << "choose a seed whose deal puts balls in both goals";
    // With equal counts, a game that swapped the two scores would still pass.
    ASSERT_NE(in_goal[0], in_goal[1]) << "choose a seed that tells the players apart";
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        EXPECT_EQ(match.score[p], in_goal[p]);
        EXPECT_EQ(p == 0 ? scoreboard(match).p1_text : scoreboard(match).p2_text,
                  player_line(p, in_goal[p], 3));
    }
}

// A ball counts while its centre lies strictly inside the circle, for each goal on its own.
struct GoalCountCase {
    const char *name;
    // Goal 1 is fixed at (100.5, 100.5) by the test, so a case chooses just the second goal.
    Vec2 goal2;
    Vec2 ball;
    int score1, score2;
};
void PrintTo(const GoalCountCase &c, std::ostream *os) {
    *os << c.name;
}

// Built on the plain GameTest, since the test makes its own deal and layout and runs no ticks.
class GoalCountTest : public GameTest, public ::testing::WithParamInterface<GoalCountCase> {};

TEST_P(GoalCountTest, CountsBallsStrictlyInsideEachCircle) {
    const GoalCountCase &c = GetParam();
    match_enter();
    match.goal_pos[0] = {100.5f, 100.5f};
    match.goal_pos[1] = c.goal2;
    for (int i = 0; i < BALL_COUNT; ++i)
        match.ball_pos[i] = parked_spot(i);
    match.ball_pos[4] = c.ball;
    // A count other than the dealt 3 shows that the text is made from each player's own blasts.
    match.blasts_left[1] = 2;

    // Called directly, so the scores and both scoreboard lines must be brought up to date without
    // a tick.
    count_goal_balls(match);

    EXPECT_EQ(match.score[0], c.score1);
    EXPECT_EQ(match.score[1], c.score2);
    EXPECT_EQ(scoreboard(match).p1_text, player_line(0, c.score1, 3));
    EXPECT_EQ(scoreboard(match).p2_text, player_line(1, c.score2, 2));
}

// The offset (12, 35) has squared length 144 + 1225 = 1369, exactly 37 squared, and does not
// count, while 36 straight out does. In the overlap case the ball is 25 from both centres and
// scores for each player. With coincident goals (-10, 10) gives 200, inside both.
INSTANTIATE_TEST_SUITE_P(
    Balls, GoalCountTest,
    ::testing::Values(GoalCountCase{"Centre", {250.5f, 150.5f}, {100.5f, 100.5f}, 1, 0},
                      GoalCountCase{"Exactly37Out", {250.5f, 150.5f}, {137.5f, 100.5f}, 0, 0},
                      GoalCountCase{"Exactly37Diagonal", {250.5f, 150.5f}, {112.5f, 135.5f}, 0, 0},
                      GoalCountCase{"JustInside", {250.5f, 150.5f}, {136.5f, 100.5f}, 1, 0},
                      GoalCountCase{"SecondGoalOnly", {250.5f, 150.5f}, {250.0f, 180.0f}, 0, 1},
                      GoalCountCase{
                          "BothWhereTheyOverlap", {150.5f, 100.5f}, {125.5f, 100.5f}, 1, 1},
                      GoalCountCase{"CoincidentGoals", {100.5f, 100.5f}, {90.5f, 110.5f}, 1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
