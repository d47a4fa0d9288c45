// The computer player: what it holds in small hand-made situations once its reaction time has
// passed, that it cannot act on anything sooner, that it plays either side, and that it plays
// only through the six controls.
#include "match_fixture.h"

#include "match/computer_seat.h"
#include "shell/options.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// What the computer held in the last tick, for each player it plays.
PlayerControls held_last[PLAYER_COUNT];
PlayerControls recorded_computer(int p) {
    return held_last[p] = computer_controls(p);
}

class ComputerTest : public MatchTest {
  protected:
    static void computer_plays(int p, ComputerLevel level) {
        play_by_computer(p, level);
        set_controls_source(p, recorded_computer);
        held_last[p] = {};
    }

    // Runs ticks and returns what the computer playing p held in each.
    static std::vector<std::string> held_in_ticks(int p, int n) {
        std::vector<std::string> held;
        for (int i = 0; i < n; ++i) {
            tick();
            held.push_back(held_string(held_last[p]));
        }
        return held;
    }
};

const std::string NOTHING = "......";
const std::string LEFT = "..#...";
const std::string RIGHT = "...#..";

std::vector<std::string> repeated_then(int n, const std::string &held, const std::string &then) {
    std::vector<std::string> ticks(n, held);
    ticks.push_back(then);
    return ticks;
}

// Held controls against a pattern in which '?' stands for either.
bool matches(const std::string &held, const std::string &pattern) {
    if (held.size() != pattern.size())
        return false;
    for (size_t i = 0; i < held.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != held[i])
            return false;
    return true;
}

struct LevelCase {
    ComputerLevel level;
    int reaction;
};
// The reaction times are written out here, not taken from the game.
const LevelCase LEVELS[] = {
    {ComputerLevel::Easy, 24}, {ComputerLevel::Normal, 12}, {ComputerLevel::Hard, 6}};

// The computer decides at each tick from the frame of `reaction` ticks before: it holds nothing
// until a frame of the match is that old, and a ball that jumps to its other side turns it round
// only `reaction` ticks later. A new match, which the computer knows only by its clock, starts
// its memory afresh.
TEST_F(ComputerTest, ActsOnWhatItSawItsReactionTimeAgoAndNoSooner) {
    for (const LevelCase &c : LEVELS) {
        SCOPED_TRACE(computer_level_name(c.level));
        SetUp();
        computer_plays(1, c.level);
        for (int n = 0; n < 2; ++n) {
            if (n > 0)
                lay_out_match();
            place_player(1, 60.5f, 120.5f);
            place_ball(0, 300, 120);

            std::vector<std::string> held = held_in_ticks(1, c.reaction + 1);
            EXPECT_EQ(held, repeated_then(c.reaction, NOTHING, RIGHT)) << "match " << n + 1;

            place_ball(0, 20, 120);
            held = held_in_ticks(1, c.reaction + 1);
            EXPECT_EQ(held, repeated_then(c.reaction, RIGHT, LEFT));
        }
    }
}

// Situations, each with what the computer (player 2 unless said) must hold in the first ticks
// that act on them ('?': either).
struct Situation {
    const char *name;
    int p;
    ComputerLevel level;
    void (*set_up)();
    std::vector<const char *> held;
};

// Goals are at (60.5, 60.5) for player 1 and (260.5, 180.5) for player 2.
const Situation SITUATIONS[] = {
    {"a ball just out of reach to its right: walks onto it",
     1,
     ComputerLevel::Normal,
     [] {
         place_player(1, 160.5f, 120.5f);
         place_ball(0, 164, 120);
     },
     {"...#.."}},
    {"the same as player 1",
     0,
     ComputerLevel::Hard,
     [] {
         place_player(0, 160.5f, 120.5f);
         place_ball(0, 164, 120);
     },
     {"...#.."}},
    {"carrying a ball inside its goal, another to fetch: lets go, then leaves it lying",
     1,
     ComputerLevel::Normal,
     [] {
         place_player(1, 240.5f, 170.5f);
         place_ball(0, 240.5f, 170.5f);
         place_ball(1, 160, 120);
     },
     {".....#", "#.#..#", "#.#..."}},
    {"carrying a ball just outside its goal: carries it in",
     1,
     ComputerLevel::Hard,
     [] {
         place_player(1, 200.5f, 180.5f);
         place_ball(0, 200.5f, 180.5f);
         place_ball(1, 160, 120);
     },
     {"??.#.."}},
    {"carrying a ball in its goal, time short, the rival in that goal with blasts: keeps it",
     1,
     ComputerLevel::Normal,
     [] {
         match.ticks_left = 150;
         place_player(1, 240.5f, 170.5f);
         place_player(0, 250.5f, 170.5f);
         place_ball(0, 240.5f, 170.5f);
         place_ball(1, 160, 120);
     },
     {"......"}},
    {"the same with the rival's blasts spent: lets go",
     1,
     ComputerLevel::Normal,
     [] {
         match.ticks_left = 150;
         match.blasts_left[0] = 0;
         place_player(1, 240.5f, 170.5f);
         place_player(0, 250.5f, 170.5f);
         place_ball(0, 240.5f, 170.5f);
         place_ball(1, 160, 120);
     },
     {".....#"}},
};

void PrintTo(const Situation &s, std::ostream *os) {
    *os << s.name;
}

class SituationTest : public ComputerTest, public ::testing::WithParamInterface<Situation> {};

TEST_P(SituationTest, HoldsWhatTheSituationCallsFor) {
    const Situation &s = GetParam();
    int reaction = 0;
    for (const LevelCase &c : LEVELS)
        if (c.level == s.level)
            reaction = c.reaction;
    s.set_up();
    count_goal_balls(match);
    computer_plays(s.p, s.level);
    held_in_ticks(s.p, reaction);
    const std::vector<std::string> held = held_in_ticks(s.p, static_cast<int>(s.held.size()));
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_TRUE(matches(held[i], s.held[i]))
            << "tick " << reaction + 1 + i << ": held " << held[i] << ", wanted " << s.held[i];
}

INSTANTIATE_TEST_SUITE_P(Situations, SituationTest, ::testing::ValuesIn(SITUATIONS));

// Six balls round the middle of the rival's goal and the computer beside it: near the end of the
// match it blasts them all out of the goal; early on it keeps its blasts for the end, when the
// rival has no time left to gather the balls back.
TEST_F(ComputerTest, BlastsTheRivalsFullGoalNearTheEndOnly) {
    struct Case {
        int clock;
        bool blasts;
    };
    for (const Case &c : {Case{100, true}, Case{MATCH_TICKS, false}}) {
        SCOPED_TRACE(c.clock);
        SetUp();
        match.ticks_left = c.clock;
        place_player(0, 160.5f, 160.5f);
        place_player(1, 70.5f, 60.5f);
        const Vec2 around[] = {{80, 60}, {40, 60}, {60, 80}, {60, 40}, {74, 74}, {46, 46}};
        for (int i = 0; i < 6; ++i)
            place_ball(i, around[i].x, around[i].y);
        count_goal_balls(match);
        ASSERT_EQ(match.score[0], 6);
        computer_plays(1, ComputerLevel::Hard);

        tick(60);

        if (c.blasts) {
            EXPECT_LT(match.blasts_left[1], BLASTS_PER_MATCH);
            EXPECT_EQ(match.score[0], 0);
        } else {
            EXPECT_EQ(match.blasts_left[1], BLASTS_PER_MATCH);
        }
    }
}

// Goals dealt almost on top of each other leave only a thin crescent where a ball counts for one
// player alone; the computer finds it, and lets its balls go there.
TEST_F(ComputerTest, GoalsAlmostOnTopOfEachOtherStillLeaveItRoomToScoreAlone) {
    const Vec2 offsets[] = {{1, 0}, {0, -2}, {3, 3}};
    for (const Vec2 &offset : offsets) {
        SCOPED_TRACE(testing::Message() << offset.x << ", " << offset.y);
        SetUp();
        place_goal(0, 160.5f, 120.5f);
        place_goal(1, 160.5f + offset.x, 120.5f + offset.y);
        place_ball(0, 40, 40);
        place_ball(1, 280, 200);
        place_ball(2, 40, 200);
        computer_plays(1, ComputerLevel::Normal);

        tick(900);

        EXPECT_EQ(match.score[0], 0);
        EXPECT_EQ(match.score[1], 3);
    }
}

// The whole match state, to compare before and after the computer has looked at it.
struct MatchState {
    Vec2 balls[BALL_COUNT], players[PLAYER_COUNT];
    int carried[PLAYER_COUNT], blasts[PLAYER_COUNT], scores[PLAYER_COUNT], clock;
    bool pushed[BALL_COUNT];
    bool operator==(const MatchState &o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
MatchState snapshot_match() {
    MatchState m;
    std::memset(&m, 0, sizeof m);
    std::copy(match.ball_pos, match.ball_pos + BALL_COUNT, m.balls);
    std::copy(match.player_pos, match.player_pos + PLAYER_COUNT, m.players);
    std::copy(match.carried_ball, match.carried_ball + PLAYER_COUNT, m.carried);
    std::copy(match.blasts_left, match.blasts_left + PLAYER_COUNT, m.blasts);
    std::copy(match.score, match.score + PLAYER_COUNT, m.scores);
    std::copy(match.ball_pushed, match.ball_pushed + BALL_COUNT, m.pushed);
    m.clock = match.ticks_left;
    return m;
}

int calls_that_changed_the_match = 0;
PlayerControls watched_computer(int p) {
    const MatchState before = snapshot_match();
    PlayerControls c = computer_controls(p);
    calls_that_changed_the_match += !(snapshot_match() == before);
    return c;
}

// A whole dealt match of two computers: every call leaves the match as it found it, and the
// random sequence goes on after the deal exactly as if nobody had played.
TEST_F(ComputerTest, PlaysOnlyThroughItsControlsAndNeverDrawsFromTheRandomSequence) {
    std::srand(7);
    for (int i = 0; i < 44; ++i)
        std::rand();
    const int next_after_deal = std::rand();

    std::srand(7);
    match_enter();
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        play_by_computer(p, p ? ComputerLevel::Hard : ComputerLevel::Normal);
        set_controls_source(p, watched_computer);
    }
    calls_that_changed_the_match = 0;
    int ticks = 0;
    while (!match_is_done()) {
        match_update();
        ++ticks;
    }

    EXPECT_EQ(ticks, MATCH_TICKS);
    EXPECT_EQ(calls_that_changed_the_match, 0);
    EXPECT_EQ(std::rand(), next_after_deal);
    // And it did play: balls were carried home and blasts fired.
    EXPECT_GT(match.score[0] + match.score[1], 0);
    EXPECT_LT(match.blasts_left[0] + match.blasts_left[1], 2 * BLASTS_PER_MATCH);
}

// The scoreboard calls a player the computer plays "cpu", in its place and colour; with two
// people it stays as it always was.
TEST_F(ComputerTest, TheScoreboardNamesTheComputer) {
    place_ball(0, 260, 180);
    count_goal_balls(match);
    EXPECT_STREQ(scoreboard(match).p2_text, "p2: 1 (3/3)");
    play_by_computer(1, ComputerLevel::Easy);
    count_goal_balls(match);
    EXPECT_STREQ(scoreboard(match).p1_text, "p1: 0 (3/3)");
    EXPECT_STREQ(scoreboard(match).p2_text, "cpu: 1 (3/3)");
    match_draw();
    EXPECT_TRUE(shows_text("cpu: 1 (3/3)", 5, 25, col_blue, -1));
}

} // namespace
