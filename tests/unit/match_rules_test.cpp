// One tick of a match, step by step: the clock, pushed balls, blasts, Escape, movement,
// carrying, picking up, own goals and scores. Most of what these pin is the order of the steps.
#include "match_fixture.h"

#include <cmath>
#include <string>

namespace {

// Player 1's keys and player 2's, written out here rather than taken from the game's table.
struct Keys {
    // The order matters, because KEYS below fills these fields by position.
    int up, down, left, right, blast, drop;
};
// KEYS[0] belongs to player 1 and KEYS[1] to player 2, the same indexing as match.player_pos, so
// one test body can run for both players with p as the index.
const Keys KEYS[PLAYER_COUNT] = {{KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_M, KEY_SPACE},
                                 {KEY_W, KEY_S, KEY_A, KEY_D, KEY_U, KEY_Y}};

// Google Test uses the returned string as part of the test's name, so a case name must be unique
// in its suite and made of letters and digits, with no spaces or dashes.
std::string name_of(const char *name) {
    return name;
}

// --- The clock ---

TEST_F(MatchTest, The1350thUpdateEndsTheMatchWithTheTimeUpSoundAndNothingElse) {
    // A match starts with 1350 ticks, so 1349 of them leave exactly one. The checks that follow
    // show that the end and its sound do not come a tick early.
    tick(1349);
    EXPECT_FALSE(match_is_done());
    EXPECT_EQ(match.ticks_left, 1);
    EXPECT_TRUE(audio_log().empty());

    // Everything a full tick would act on, set up for the last one.
    place_ball(3, match.goal_pos[0].x, match.goal_pos[0].y);
    // A cleared latch means the key has already been seen up, so the press of M below would fire
    // at once if this tick read the keys. Without this line an unspent blast would prove nothing.
    match.blast_key_latch[0] = false;
    for (int k : {KEY_RIGHT, KEY_M, KEY_ESC, KEY_W})
        press(k);
    // Player 1 has Right held and player 2 has W held, so x is the coordinate to compare for the
    // first and y for the second.
    const Vec2 p1 = match.player_pos[0], p2 = match.player_pos[1];

    tick();

    EXPECT_TRUE(match_over);
    EXPECT_TRUE(match_is_done());
    // Comparing the whole log, rather than looking for one entry, also fails if the sound plays
    // twice or another sound joins it.
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{played_sound(SND_BIG_BANG, 400)}));
    // That tick reads no keys and recounts nothing: the scores stay those of tick 1349.
    EXPECT_FALSE(quit_requested);
    EXPECT_FALSE(esc_was_down);
    EXPECT_EQ(match.blasts_left[0], 3);
    EXPECT_EQ(match.player_pos[0].x, p1.x);
    EXPECT_EQ(match.player_pos[1].y, p2.y);
    // Ball 3 lies right on player 1 at the centre of goal 1, so a full tick would pick it up and
    // count it. Both -1 here and the score of 0 below show that those steps were skipped.
    EXPECT_EQ(match.carried_ball[0], -1);
    EXPECT_EQ(match.score[0], 0);
    EXPECT_STREQ(scoreboard(match).p1_text, "p1: 0 (3/3)");
}

// Ticks still pending after time-up (a stall) must not change the result or skip the scores.
TEST_F(MatchTest, UpdatesAfterTimeUpChangeNothingAtAll) {
    tick(1349);
    // Two pixels off the player is close enough to be picked up (squared distance 4, under 10),
    // yet far enough that carrying would visibly move the ball. Its unchanged x later therefore
    // rules out carrying as well.
    place_ball(3, match.goal_pos[0].x + 2, match.goal_pos[0].y);
    tick();
    ASSERT_TRUE(match_over);
    // The final tick has just logged its sound. Emptying the log lets the check below show that
    // later ticks do not play it again.
    clear_audio_log();
    // With both latches cleared, M and U would each fire on the next tick that reads keys, so the
    // two blast counts checked below really test something.
    match.blast_key_latch[0] = match.blast_key_latch[1] = false;
    for (int k : {KEY_RIGHT, KEY_M, KEY_ESC, KEY_W, KEY_U})
        press(k);
    const Vec2 p1 = match.player_pos[0], p2 = match.player_pos[1], b3 = match.ball_pos[3];
    // Kept as std::string copies, so the later checks compare characters with what was shown
    // before the extra ticks.
    const std::string time = scoreboard(match).time_text, hud1 = scoreboard(match).p1_text,
                      hud2 = scoreboard(match).p2_text;

    tick(50); // more than a second's worth: the clock must never show "time: -1"

    EXPECT_EQ(match.ticks_left, 0);
    EXPECT_TRUE(match_is_done());
    EXPECT_TRUE(audio_log().empty());
    EXPECT_FALSE(quit_requested);
    EXPECT_FALSE(esc_was_down);
    EXPECT_EQ(match.blasts_left[0], 3);
    EXPECT_EQ(match.blasts_left[1], 3);
    EXPECT_FALSE(match.ball_pushed[3]);
    EXPECT_EQ(match.player_pos[0].x, p1.x);
    EXPECT_EQ(match.player_pos[1].y, p2.y);
    EXPECT_EQ(match.ball_pos[3].x, b3.x);
    EXPECT_EQ(match.carried_ball[0], -1);
    EXPECT_EQ(match.score[0], 0);
    EXPECT_EQ(scoreboard(match).time_text, time);
    EXPECT_EQ(scoreboard(match).p1_text, hud1);
    EXPECT_EQ(scoreboard(match).p2_text, hud2);
}

// A number of ticks run since the deal, and the clock text expected after them.
struct TimeCase {
    int ticks;
    const char *text;
};

// SetUp deals a fresh match for each case, so the ticks in a case count from the full 1350.
class TimeTextTest : public MatchTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeTextTest, ShowsTheWholeSecondsLeft) {
    tick(GetParam().ticks);
    EXPECT_STREQ(scoreboard(match).time_text, GetParam().text);
}

// One second is 45 ticks and the display rounds up: after 44 ticks 1306 are left, a little over 29
// seconds, shown as 30, and after 45 ticks 1305 are left, exactly 29. At 1304 ticks 46 remain and
// show as 2. The last case has no ticks left but still reads 1, because the final tick does not
// bring the text down to 0.
INSTANTIATE_TEST_SUITE_P(Ticks, TimeTextTest,
                         ::testing::Values(TimeCase{0, "time: 30"}, TimeCase{44, "time: 30"},
                                           TimeCase{45, "time: 29"}, TimeCase{89, "time: 29"},
                                           TimeCase{1304, "time: 2"}, TimeCase{1305, "time: 1"},
                                           TimeCase{1350, "time: 1"}),
                         [](const auto &info) { return std::to_string(info.param.ticks); });

// --- Blasts ---

// The blast key's state on each tick, from the first tick of the match on; the key is already
// in that state when the match is dealt.
struct LatchCase {
    const char *name;
    // One character per tick, '1' for down and '0' for up. The first character also gives the
    // key's state during the deal.
    const char *keys;
    int blasts_left;
};
// Google Test finds this overload by the argument's type and prints the name in messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const LatchCase &c, std::ostream *os) {
    *os << c.name;
}

class BlastLatchTest : public MatchTest, public ::testing::WithParamInterface<LatchCase> {};

// A deal leaves the latch set, a tick with the key up clears it, and a press fires only while it
// is clear, setting it again. In "01001" the presses on ticks 2 and 5 fire, which takes the count
// from 3 to 1. In "1111" the key is never seen up, so nothing fires.
TEST_P(BlastLatchTest, FiresOncePerPressAfterATickWithTheKeyUp) {
    const LatchCase &c = GetParam();
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        SCOPED_TRACE("player " + std::to_string(p + 1));
        // Player 1's blast key may still be down from the first pass, when the last character was
        // '1'. Left down, it could disturb the check on the other player's count.
        release_all_keys();
        if (c.keys[0] == '1')
            press(KEYS[p].blast);
        // This comes after the key is set, so that the key is already down during the deal when
        // the string starts with '1'. The balls stay as dealt, since this test looks at blast
        // counts alone.
        match_enter();
        place_player(p, 150.5f, 120.5f);
        for (const char *k = c.keys; *k; ++k) {
            key[KEYS[p].blast] = *k == '1';
            tick();
        }
        EXPECT_EQ(match.blasts_left[p], c.blasts_left);
        // The key belongs to one player, so the other must keep all three blasts.
        EXPECT_EQ(match.blasts_left[1 - p], 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Presses, BlastLatchTest,
                         ::testing::Values(LatchCase{"HeldFromTheStart", "1111", 3},
                                           LatchCase{"UpThenDown", "01", 2},
                                           LatchCase{"HeldFiresOnce", "0111111", 2},
                                           LatchCase{"TwoPresses", "01001", 1},
                                           LatchCase{"ThreePresses", "010101", 0},
                                           LatchCase{"FourthPressDoesNothing", "0101010101", 0}),
                         [](const auto &info) { return name_of(info.param.name); });

struct ReachCase {
    const char *name;
    // Offset of ball 6 from the player who fires, with y growing downwards, so a negative dy is
    // above.
    float dx, dy;
    bool pushed;
};
void PrintTo(const ReachCase &c, std::ostream *os) {
    *os << c.name;
}

class BlastReachTest : public MatchTest, public ::testing::WithParamInterface<ReachCase> {};

// Whatever it reaches, a blast is spent and the scoreboard shows it.
TEST_P(BlastReachTest, PushesBallsCloserThan60) {
    const ReachCase &c = GetParam();
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        SCOPED_TRACE("player " + std::to_string(p + 1));
        // The fixture's layout serves one pass only. The second player needs full blasts and
        // unpushed balls, and a new deal scatters the balls and moves the goals, so both are laid
        // out again after it.
        match_enter();
        for (int i = 0; i < BALL_COUNT; ++i)
            match.ball_pos[i] = parked_spot(i);
        place_goal(0, 60.5f, 60.5f);
        place_goal(1, 260.5f, 180.5f);
        place_player(p, 150.5f, 120.5f);
        place_ball(6, 150.5f + c.dx, 120.5f + c.dy);

        // This takes two ticks, one with the key up and one with it pressed. The ball has not
        // moved yet when the checks run, because a push starts moving it on the tick after the
        // blast.
        fire(p);

        EXPECT_EQ(match.ball_pushed[6], c.pushed);
        EXPECT_EQ(match.blasts_left[p], 2);
        EXPECT_EQ(p == 0 ? scoreboard(match).p1_text : scoreboard(match).p2_text,
                  player_line(p, 0, 2));
        // The parked balls lie far beyond reach, so a flag set on one of them would mean the blast
        // ignored distance.
        for (int i = 0; i < BALL_COUNT; ++i)
            EXPECT_TRUE(i == 6 || !match.ball_pushed[i]) << "ball " << i;
    }
}

// The limit is strict. The offset (-36, 48) has squared length 1296 + 2304 = 3600, exactly 60
// squared, and is not pushed, while (36, -47) gives 1296 + 2209 = 3505 and is.
INSTANTIATE_TEST_SUITE_P(Distances, BlastReachTest,
                         ::testing::Values(ReachCase{"Exactly60Right", 60, 0, false},
                                           ReachCase{"Exactly60Up", 0, -60, false},
                                           ReachCase{"Exactly60Diagonal", -36, 48, false},
                                           ReachCase{"Under60", 59, 0, true},
                                           ReachCase{"Under60Diagonal", 36, -47, true},
                                           ReachCase{"NoBallInReach", 150, 0, false}),
                         [](const auto &info) { return name_of(info.param.name); });

// The ball starts at offset (3, 4) from the player, a distance of 5, so each one-pixel move is
// (0.6, 0.8). At that distance it is also too far away to be picked up, which would stop it from
// moving freely.
TEST_F(MatchTest, ABlastedBallMakes30OnePixelMovesAfterTheBlastsOwnTick) {
    place_player(0, 150.5f, 120.5f);
    place_ball(0, 153.5f, 124.5f);
    // A tick with the key up is needed first, because the deal leaves the latch set and the press
    // would otherwise be ignored.
    tick();
    press(KEY_M);
    tick();
    ASSERT_EQ(match.blasts_left[0], 2);
    EXPECT_EQ(match.ball_pos[0].x, 153.5f) << "no move in the blast's own tick";
    EXPECT_EQ(match.ball_pos[0].y, 124.5f);

    // The player walks off; the ball keeps going away from where the blast was fired.
    release(KEY_M);
    press(KEY_LEFT);
    for (int k = 1; k <= 30; ++k) {
        tick();
        SCOPED_TRACE("move " + std::to_string(k));
        // Steps of 0.6 and 0.8 have no exact float value and their rounding adds up, hence a
        // tolerance here where tests with whole-pixel moves compare exactly.
        EXPECT_NEAR(match.ball_pos[0].x, 153.5 + 0.6 * k, 1e-3);
        EXPECT_NEAR(match.ball_pos[0].y, 124.5 + 0.8 * k, 1e-3);
        // The flag drops in the same tick as the 30th move, not one tick later.
        EXPECT_EQ(match.ball_pushed[0], k < 30);
    }
    const Vec2 rest = match.ball_pos[0];
    tick(5);
    EXPECT_EQ(match.ball_pos[0].x, rest.x);
    EXPECT_EQ(match.ball_pos[0].y, rest.y);
}

// The first blast sends the ball right from 160.5, and ten moves bring it to 170.5, directly above
// player 2 at (170.5, 140.5). If blasts came before ball moves, player 2 would fire at a ball
// still at 169.5 and the new path would slant, so the final x would not be 170.5.
TEST_F(MatchTest, ABlastOnAMovingBallStarts30MovesAwayFromTheNewCentre) {
    place_player(0, 150.5f, 120.5f);
    place_player(1, 170.5f, 140.5f);
    place_ball(0, 160.5f, 120.5f);
    tick();
    press(KEY_M);
    tick();
    release(KEY_M);
    tick(9);
    ASSERT_EQ(match.ball_pos[0].x, 169.5f);

    // This tick moves the ball to 170.5 first, straight above player 2, who then fires.
    press(KEY_U);
    tick();
    release(KEY_U);
    EXPECT_EQ(match.ball_pos[0].x, 170.5f);
    // The second blast starts the count again at 30. It does not add to the 20 moves that were
    // left.
    EXPECT_EQ(match.ball_push_ticks[0], 30);

    tick(29);
    EXPECT_TRUE(match.ball_pushed[0]);
    tick();
    EXPECT_FALSE(match.ball_pushed[0]);
    EXPECT_EQ(match.ball_pos[0].x, 170.5f);
    EXPECT_EQ(match.ball_pos[0].y, 90.5f);
}

// Player 1 stands 20 above the ball and player 2 stands 20 to its right, so their blasts push down
// and left. Blasts are taken in player order and the later one replaces the direction, so the ball
// travels 30 straight left with no downward part.
TEST_F(MatchTest, ABallBlastedByBothPlayersAtOnceMovesAwayFromPlayer2) {
    place_player(0, 160.5f, 100.5f);
    place_player(1, 180.5f, 120.5f);
    place_ball(0, 160.5f, 120.5f);
    tick();
    press(KEY_M);
    press(KEY_U);
    tick();
    release_all_keys();
    EXPECT_EQ(match.blasts_left[0], 2);
    EXPECT_EQ(match.blasts_left[1], 2);

    tick(30);
    EXPECT_EQ(match.ball_pos[0].x, 130.5f);
    EXPECT_EQ(match.ball_pos[0].y, 120.5f);
}

// The drop key keeps the ball on the ground under the player, right on the blast centre.
TEST_F(MatchTest, ABallOnTheBlastCentreStaysPutWhileItsPushRunsOut) {
    place_player(0, 150.5f, 120.5f);
    place_ball(0, 150.5f, 120.5f);
    // Space stays down for the whole test. Were it released, the player would pick the ball up and
    // carrying would hide what the push does.
    press(KEY_SPACE);
    tick();
    press(KEY_M);
    tick();
    release(KEY_M);
    // A ball at distance 0 is within reach and is marked as pushed, but there is no direction away
    // from the centre, so the count runs down without any movement.
    ASSERT_TRUE(match.ball_pushed[0]);

    for (int k = 1; k <= 30; ++k) {
        tick();
        SCOPED_TRACE("tick " + std::to_string(k));
        EXPECT_EQ(match.ball_pos[0].x, 150.5f);
        EXPECT_EQ(match.ball_pos[0].y, 120.5f);
        EXPECT_EQ(match.ball_push_ticks[0], 30 - k);
        EXPECT_EQ(match.ball_pushed[0], k < 30);
    }
}

TEST_F(MatchTest, ACarriedBallStaysWithItsCarrierThroughABlast) {
    place_player(0, 150.5f, 120.5f);
    place_ball(0, 150.5f, 120.5f);
    place_ball(1, 170.5f, 120.5f);
    tick();
    ASSERT_EQ(match.carried_ball[0], 0);
    press(KEY_M);
    tick();
    release(KEY_M);
    // The blast does not spare the ball being carried: it gets its push like ball 1, and the push
    // runs out while it is carried.
    ASSERT_TRUE(match.ball_pushed[0]);
    ASSERT_TRUE(match.ball_pushed[1]);

    press(KEY_DOWN);
    for (int k = 1; k <= 30; ++k) {
        tick();
        SCOPED_TRACE("tick " + std::to_string(k));
        EXPECT_EQ(match.carried_ball[0], 0);
        // Pushed balls move before players do, and carrying then puts the ball back on its
        // carrier, so the pushed pixel never remains at the end of a tick.
        EXPECT_EQ(match.ball_pos[0].x, match.player_pos[0].x);
        EXPECT_EQ(match.ball_pos[0].y, match.player_pos[0].y);
    }
    EXPECT_FALSE(match.ball_pushed[0]);
}

// Fired on the move: the ball was on the carrier at the blast, the carrier then walks on, and
// the ball, dropped a tick later, makes the rest of its moves away from the old centre.
TEST_F(MatchTest, ABallDroppedDuringItsPushGoesOnAwayFromTheBlastCentre) {
    place_player(0, 100.5f, 120.5f);
    place_ball(0, 100.5f, 120.5f);
    tick();
    ASSERT_EQ(match.carried_ball[0], 0);
    press(KEY_RIGHT);
    tick(); // 102.5
    press(KEY_M);
    tick(); // fired at 102.5, then on to 104.5
    release(KEY_M);
    press(KEY_SPACE);
    // The push first takes the ball from 104.5 to 105.5, then the player steps to 106.5 and brings
    // it along, and only then does the drop key leave it there.
    tick(); // the first move is undone by carrying it to 106.5, where it is let go
    EXPECT_EQ(match.carried_ball[0], -1);
    EXPECT_EQ(match.ball_pos[0].x, 106.5f);

    // One of the 30 moves is already used, so the remaining 29 end at 106.5 + 29 = 135.5. Space
    // must stay held: the player also walks right and is 1 pixel from the ball after the next
    // tick, close enough to take it back.
    tick(29);
    EXPECT_FALSE(match.ball_pushed[0]);
    EXPECT_EQ(match.ball_pos[0].x, 135.5f);
    EXPECT_EQ(match.ball_pos[0].y, 120.5f);
}

// --- Escape ---

TEST_F(MatchTest, EscapeHeldAtTheStartEndsTheMatchInItsFirstTickWhichRunsOn) {
    // Pressed before the deal on purpose. Unlike a blast key, Escape needs no tick with the key up
    // first.
    press(KEY_ESC);
    match_enter();
    place_player(0, 150.5f, 120.5f);
    press(KEY_RIGHT);

    tick();
    EXPECT_TRUE(quit_requested);
    EXPECT_TRUE(esc_was_down);
    EXPECT_TRUE(match_is_done());
    // One step of 2 from 150.5 shows that asking to quit does not cut the tick short.
    EXPECT_EQ(match.player_pos[0].x, 152.5f);

    release(KEY_ESC);
    tick();
    EXPECT_FALSE(esc_was_down) << "the latch follows the key";
}

// --- Movement ---

struct MoveCase {
    const char *name;
    Vec2 start;
    // Keys held throughout the 200 ticks.
    bool up, down, left, right;
    Vec2 end;
};
void PrintTo(const MoveCase &c, std::ostream *os) {
    *os << c.name;
}

class MovementTest : public MatchTest, public ::testing::WithParamInterface<MoveCase> {};

// 200 ticks is long enough to reach any edge; the other player stands still meanwhile.
TEST_P(MovementTest, StepsTwoPixelsWithinStrictBounds) {
    const MoveCase &c = GetParam();
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        SCOPED_TRACE("player " + std::to_string(p + 1));
        // Clears the keys player 1 held in the first pass, which would otherwise move the player
        // now meant to stand still.
        release_all_keys();
        match_enter();
        place_player(p, c.start.x, c.start.y);
        place_player(1 - p, 160.5f, 120.5f);
        key[KEYS[p].up] = c.up;
        key[KEYS[p].down] = c.down;
        key[KEYS[p].left] = c.left;
        key[KEYS[p].right] = c.right;
        tick(200);
        EXPECT_EQ(match.player_pos[p].x, c.end.x);
        EXPECT_EQ(match.player_pos[p].y, c.end.y);
        EXPECT_EQ(match.player_pos[1 - p].x, 160.5f);
        EXPECT_EQ(match.player_pos[1 - p].y, 120.5f);
    }
}

// A step is taken only from a coordinate strictly inside the limits: above 5 for up and left,
// below 235 for down, below 315 for right. Going up, 100.5 reaches 6.5, steps to 4.5 and stops,
// while 101.5 steps from 5.5 to 3.5. With up and down both held at 4.5, up is refused and down
// gives 6.5; on later ticks the two cancel. At 236.5 up gives 234.5, from which down is allowed
// again.
INSTANTIATE_TEST_SUITE_P(
    Keys, MovementTest,
    ::testing::Values(
        MoveCase{"UpFromAnEvenRow", {150.5f, 100.5f}, true, false, false, false, {150.5f, 4.5f}},
        MoveCase{"UpFromAnOddRow", {150.5f, 101.5f}, true, false, false, false, {150.5f, 3.5f}},
        MoveCase{
            "DownFromAnEvenRow", {150.5f, 100.5f}, false, true, false, false, {150.5f, 236.5f}},
        MoveCase{"DownFromAnOddRow", {150.5f, 101.5f}, false, true, false, false, {150.5f, 235.5f}},
        MoveCase{"LeftFromAnEvenColumn", {100.5f, 50.5f}, false, false, true, false, {4.5f, 50.5f}},
        MoveCase{"LeftFromAnOddColumn", {101.5f, 50.5f}, false, false, true, false, {3.5f, 50.5f}},
        MoveCase{
            "RightFromAnEvenColumn", {100.5f, 50.5f}, false, false, false, true, {316.5f, 50.5f}},
        MoveCase{
            "RightFromAnOddColumn", {101.5f, 50.5f}, false, false, false, true, {315.5f, 50.5f}},
        MoveCase{"NoStepFromExactly5Up", {150.0f, 5.0f}, true, false, false, false, {150.0f, 5.0f}},
        MoveCase{
            "NoStepFromExactly5Right", {315.0f, 50.0f}, false, false, false, true, {315.0f, 50.0f}},
        MoveCase{"Diagonal", {100.5f, 101.5f}, true, false, true, false, {4.5f, 3.5f}},
        MoveCase{"OppositesCancel", {150.5f, 120.5f}, true, true, true, true, {150.5f, 120.5f}},
        // Up is tested before down, left before right: at an edge the order shows.
        MoveCase{"UpDownAtTheTop", {150.5f, 4.5f}, true, true, false, false, {150.5f, 6.5f}},
        MoveCase{"UpDownAtTheBottom", {150.5f, 236.5f}, true, true, false, false, {150.5f, 236.5f}},
        MoveCase{"LeftRightAtTheLeft", {4.5f, 50.5f}, false, false, true, true, {6.5f, 50.5f}},
        MoveCase{
            "LeftRightAtTheRight", {316.5f, 50.5f}, false, false, true, true, {316.5f, 50.5f}}),
    [](const auto &info) { return name_of(info.param.name); });

// --- Picking up and carrying ---

struct PickupCase {
    const char *name;
    // Up to two balls as index and offset from the player; index -1 for none.
    int ball_a;
    float ax, ay;
    int ball_b;
    float bx, by;
    bool drop_held;
    // Index of the ball held after one tick, or -1 for none.
    int carried;
};
void PrintTo(const PickupCase &c, std::ostream *os) {
    *os << c.name;
}

class PickupTest : public MatchTest, public ::testing::WithParamInterface<PickupCase> {};

// Reach is a squared distance strictly under 10, or about 3.16 pixels.
TEST_P(PickupTest, TakesTheNearestBallWithinReach) {
    const PickupCase &c = GetParam();
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        SCOPED_TRACE("player " + std::to_string(p + 1));
        release_all_keys();
        match_enter();
        for (int i = 0; i < BALL_COUNT; ++i)
            match.ball_pos[i] = parked_spot(i);
        place_player(p, 150.5f, 120.5f);
        // Kept far from the balls in play, so that this player must end the tick with none.
        place_player(1 - p, 250.5f, 60.5f);
        place_ball(c.ball_a, 150.5f + c.ax, 120.5f + c.ay);
        if (c.ball_b >= 0)
            place_ball(c.ball_b, 150.5f + c.bx, 120.5f + c.by);
        key[KEYS[p].drop] = c.drop_held;
        tick();
        EXPECT_EQ(match.carried_ball[p], c.carried);
        EXPECT_EQ(match.carried_ball[1 - p], -1);
    }
}

// Three pixels give 9 and count, 3.2 give 10.24 and do not, and (1, -3) gives exactly 10 and does
// not. In NearestWins ball 7 at squared distance 1 beats ball 3 at 4 despite its higher index. In
// the tie both are 1 away, so index 2 beats 9.
INSTANTIATE_TEST_SUITE_P(
    Balls, PickupTest,
    ::testing::Values(PickupCase{"ThreeAway", 5, 3, 0, -1, 0, 0, false, 5},
                      PickupCase{"ThreePointTwoAway", 5, 0, 3.2f, -1, 0, 0, false, -1},
                      PickupCase{"SquaredDistanceExactly10", 5, 1, -3, -1, 0, 0, false, -1},
                      PickupCase{"NearestWins", 3, 2, 0, 7, 0, 1, false, 7},
                      PickupCase{"LowestIndexOnATie", 9, 1, 0, 2, 0, -1, false, 2},
                      PickupCase{"DropKeyHeld", 5, 1, 0, -1, 0, 0, true, -1}),
    [](const auto &info) { return name_of(info.param.name); });

// The carried ball sits on its carrier, at distance 0, so passing over another ball changes
// nothing, unless that ball is also at distance 0 and has a lower index.
TEST_F(MatchTest, ACarrierKeepsItsBallOverOthersButALowerIndexOnTheSameSpotWins) {
    place_player(0, 100.5f, 120.5f);
    place_ball(5, 100.5f, 120.5f);
    place_ball(9, 110.5f, 120.5f);
    place_ball(2, 130.5f, 120.5f);
    tick();
    press(KEY_RIGHT);

    // Five steps of 2 put the carrier exactly on ball 9. Both balls are then at distance 0, and 5
    // is the lower index.
    tick(5);
    EXPECT_EQ(match.player_pos[0].x, 110.5f);
    EXPECT_EQ(match.carried_ball[0], 5);
    EXPECT_EQ(match.ball_pos[9].x, 110.5f);

    // Ten more steps end exactly on ball 2, which wins the tie. The change shows in positions one
    // tick later: ball 2 moves along to 132.5 and ball 5 stays at 130.5.
    tick(10);
    EXPECT_EQ(match.carried_ball[0], 2);
    tick();
    EXPECT_EQ(match.ball_pos[2].x, 132.5f);
    EXPECT_EQ(match.ball_pos[5].x, 130.5f);
    EXPECT_EQ(match.ball_pos[9].x, 110.5f);
}

// Nothing stops two players from holding the same ball. Carrying runs in player order, so player
// 2's position is written last.
TEST_F(MatchTest, ABallBothPlayersCarryFollowsPlayer2) {
    place_player(0, 150.5f, 120.5f);
    place_player(1, 150.5f, 120.5f);
    place_ball(0, 150.5f, 120.5f);
    tick();
    ASSERT_EQ(match.carried_ball[0], 0);
    ASSERT_EQ(match.carried_ball[1], 0);

    press(KEY_LEFT);
    press(KEY_D);
    tick();
    EXPECT_EQ(match.ball_pos[0].x, 152.5f);
    // The ball went right with player 2 to 152.5 while player 1 stepped left to 148.5. The gap of
    // 4 is out of reach, so player 1 loses it in the same tick.
    EXPECT_EQ(match.carried_ball[0], -1);
    EXPECT_EQ(match.carried_ball[1], 0);
    tick(5);
    EXPECT_EQ(match.ball_pos[0].x, match.player_pos[1].x);
}

// --- Own goal and scores ---

// Goal 1 stands at (60.5, 60.5), goal 2 at (260.5, 180.5).
struct OwnGoalCase {
    const char *name;
    Vec2 p1, p2;
    // Whether each player is expected to be in its own goal; standing in the other's does not
    // count.
    bool in1, in2;
};
void PrintTo(const OwnGoalCase &c, std::ostream *os) {
    *os << c.name;
}

class OwnGoalTest : public MatchTest, public ::testing::WithParamInterface<OwnGoalCase> {};

TEST_P(OwnGoalTest, APlayerIsInItsOwnGoalUpTo37Inclusive) {
    const OwnGoalCase &c = GetParam();
    place_player(0, c.p1.x, c.p1.y);
    place_player(1, c.p2.x, c.p2.y);
    tick();
    EXPECT_EQ(in_own_goal(match, 0), c.in1);
    EXPECT_EQ(in_own_goal(match, 1), c.in2);
}

// The limit is inclusive here, unlike the one for balls. Player 2's offset of (-12, -35) has
// squared length 144 + 1225 = 1369, exactly 37 squared, and counts as inside. One pixel further
// out does not.
INSTANTIATE_TEST_SUITE_P(
    Spots, OwnGoalTest,
    ::testing::Values(OwnGoalCase{"Centres", {60.5f, 60.5f}, {260.5f, 180.5f}, true, true},
                      OwnGoalCase{"Exactly37", {97.5f, 60.5f}, {248.5f, 145.5f}, true, true},
                      OwnGoalCase{"Past37", {98.5f, 60.5f}, {260.5f, 218.5f}, false, false},
                      OwnGoalCase{
                          "EachInTheOthersGoal", {260.5f, 180.5f}, {60.5f, 60.5f}, false, false}),
    [](const auto &info) { return name_of(info.param.name); });

TEST_F(MatchTest, ACarriedBallScoresOnceItsCentreIsInsideTheGoal) {
    place_player(0, 110.5f, 60.5f);
    place_ball(0, 110.5f, 60.5f);
    // With no key held yet, this tick just picks the ball up, so the steps below start from 110.5
    // with the ball in hand.
    tick();
    press(KEY_LEFT);

    tick(6); // 98.5: 38 from the centre
    EXPECT_EQ(match.score[0], 0);
    // Scores are counted after carrying, so the ball counts in the same tick that brings it
    // inside.
    tick(); // 96.5: 36
    EXPECT_EQ(match.carried_ball[0], 0);
    EXPECT_EQ(match.score[0], 1);
    EXPECT_STREQ(scoreboard(match).p1_text, "p1: 1 (3/3)");
}

// One step from 99.5 ends at 97.5, exactly 37 from the goal centre at 60.5. It pins the difference
// between the two limits: inclusive for a player, strict for a ball.
TEST_F(MatchTest, ACarrierExactly37AwayIsInItsGoalButItsBallDoesNotCount) {
    place_player(0, 99.5f, 60.5f);
    place_ball(0, 99.5f, 60.5f);
    tick();
    press(KEY_LEFT);
    tick();
    EXPECT_EQ(match.carried_ball[0], 0);
    EXPECT_TRUE(in_own_goal(match, 0));
    EXPECT_EQ(match.score[0], 0);
}

// Goal 2's score follows the ball out: 36 from the centre still counts, 37 no longer does.
TEST_F(MatchTest, ABallBlastedOutOfAGoalLowersItsScore) {
    // Player 1 stands 10 to the left of the ball, too far to pick it up but near enough to push it
    // straight right. The ball starts 20 from the centre of goal 2, so move 16 brings it to 36 and
    // move 17 to 37.
    place_ball(0, 280.5f, 180.5f);
    place_player(0, 270.5f, 180.5f);
    tick();
    ASSERT_EQ(match.score[1], 1);
    press(KEY_M);
    tick();
    release(KEY_M);

    tick(16);
    EXPECT_EQ(match.ball_pos[0].x, 296.5f);
    EXPECT_EQ(match.score[1], 1);
    tick();
    EXPECT_EQ(match.score[1], 0);
    EXPECT_STREQ(scoreboard(match).p2_text, "p2: 0 (3/3)");
}

} // namespace
