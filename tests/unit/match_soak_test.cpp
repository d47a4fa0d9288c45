// Several matches of random key presses, checking after every tick what must always hold.
// The keys come from a generator of the test's own with a fixed seed: rand() belongs to the
// game's deals.
#include "match_fixture.h"

#include <cmath>
#include <random>

namespace {

// Totals over all ten matches, never reset between them. carried_ticks and scored_ticks are added
// to once per player, so a single tick can raise either of them by two.
struct Stats {
    int ticks = 0, blasts = 0, carried_ticks = 0, scored_ticks = 0, pushed_moves = 0;
    int timed_out = 0, escaped = 0;
};

bool finite(const Vec2 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Rounds up to whole seconds: one tick left still reads 1, TICK_RATE ticks read 1, and TICK_RATE +
// 1 read 2.
std::string time_line(int ticks) {
    return "time: " + std::to_string((ticks + TICK_RATE - 1) / TICK_RATE);
}

TEST_F(GameTest, RandomPlayKeepsEveryInvariantOfTheMatch) {
    // The standard fixes the output of mt19937, and the plain % below adds nothing of the
    // library's own, so the same keys come on every platform.
    std::mt19937 rng(20240611);
    // Chance in a thousand that a key changes state on a tick: movement keys are held for
    // stretches, drop keys longer, blast keys tapped.
    struct Flip {
        // At 100 a key keeps its state for ten ticks on average, at 40 for twenty-five and at 150
        // for about seven.
        int scancode, per_mille;
    };
    const Flip flips[] = {{KEY_UP, 100},   {KEY_DOWN, 100}, {KEY_LEFT, 100}, {KEY_RIGHT, 100},
                          {KEY_W, 100},    {KEY_S, 100},    {KEY_A, 100},    {KEY_D, 100},
                          {KEY_SPACE, 40}, {KEY_Y, 40},     {KEY_M, 150},    {KEY_U, 150}};
    Stats stats;

    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("match " + std::to_string(n));
        match_enter();
        // Written out rather than read from the match, so the first tick also checks the starting
        // count: after it a player may have 3 or 2 left and nothing else.
        int blasts_before[PLAYER_COUNT] = {3, 3};
        int moves[BALL_COUNT] = {};
        int ticks_in_match = 0;

        while (!match_is_done()) {
            // Each key draws a number whether it flips or not. Twelve draws here and one for
            // Escape make 13 a tick, so adding or moving a key changes the whole run after it.
            for (const Flip &f : flips)
                if (static_cast<int>(rng() % 1000) < f.per_mille)
                    key[f.scancode] = !key[f.scancode];
            // Set afresh rather than flipped, so one lucky draw ends the match and Escape is not
            // then held for a stretch.
            key[KEY_ESC] = rng() % 10000 == 0;

            Vec2 ball_before[BALL_COUNT];
            bool pushed_before[BALL_COUNT];
            for (int i = 0; i < BALL_COUNT; ++i) {
                ball_before[i] = match.ball_pos[i];
                pushed_before[i] = match.ball_pushed[i];
            }
            // Taken before the tick: a ball let go during it must still be where its carrier is,
            // and one just picked up must not have jumped to the player.
            const int carried_before[PLAYER_COUNT] = {match.carried_ball[0], match.carried_ball[1]};

            match_update();
            ++ticks_in_match;
            ++stats.ticks;
            SCOPED_TRACE("tick " + std::to_string(ticks_in_match));

            for (int p = 0; p < PLAYER_COUNT; ++p) {
                const Vec2 &pos = match.player_pos[p];
                ASSERT_TRUE(finite(pos));
                ASSERT_TRUE(pos.x > 3 && pos.x < 317 && pos.y > 3 && pos.y < 237)
                    << "player " << p + 1 << " at " << pos.x << ", " << pos.y;
                // -1 means no ball. Both bounds are checked before the value is used as an index
                // below.
                ASSERT_GE(match.carried_ball[p], -1);
                ASSERT_LT(match.carried_ball[p], BALL_COUNT);
                if (match.carried_ball[p] >= 0) {
                    const Vec2 &b = match.ball_pos[match.carried_ball[p]];
                    // The distance is squared, so the reach is the root of 10, about 3.16 pixels.
                    // A ball picked up on this very tick need not lie exactly on the player.
                    ASSERT_LT(dist_sq(b.x, b.y, pos.x, pos.y), 10.0) << "carried out of reach";
                    ++stats.carried_ticks;
                }
                ASSERT_GE(match.blasts_left[p], 0);
                // Blasts are never given back within a match, and at most one is spent a tick, so
                // the difference added to the totals is 0 or 1.
                ASSERT_TRUE(match.blasts_left[p] == blasts_before[p] ||
                            match.blasts_left[p] == blasts_before[p] - 1)
                    << "player " << p + 1 << ": " << blasts_before[p] << " -> "
                    << match.blasts_left[p];
                stats.blasts += blasts_before[p] - match.blasts_left[p];
                blasts_before[p] = match.blasts_left[p];
                ASSERT_EQ(match.score[p], balls_in_goal(p));
                stats.scored_ticks += match.score[p] > 0;
            }
            ASSERT_EQ(scoreboard(match).p1_text,
                      player_line(0, match.score[0], match.blasts_left[0]));
            ASSERT_EQ(scoreboard(match).p2_text,
                      player_line(1, match.score[1], match.blasts_left[1]));
            if (match.ticks_left > 0) {
                ASSERT_EQ(scoreboard(match).time_text, time_line(match.ticks_left));
            }

            for (int i = 0; i < BALL_COUNT; ++i) {
                SCOPED_TRACE("ball " + std::to_string(i));
                ASSERT_TRUE(finite(match.ball_pos[i]));
                ASSERT_GE(match.ball_push_ticks[i], 0);
                ASSERT_LE(match.ball_push_ticks[i], 30);
                ASSERT_EQ(match.ball_pushed[i], match.ball_push_ticks[i] > 0);
                // A ball nobody carried can only have been pushed: one pixel at most, and no
                // more than 30 moves since its push last started.
                if (i == carried_before[1]) {
                    // Player 2 is looked at first: if both carried the same ball, it must be where
                    // player 2 is. The comparison is exact, with no allowance for rounding.
                    ASSERT_EQ(match.ball_pos[i].x, match.player_pos[1].x)
                        << "a carried ball follows player 2";
                    ASSERT_EQ(match.ball_pos[i].y, match.player_pos[1].y);
                } else if (i == carried_before[0]) {
                    ASSERT_EQ(match.ball_pos[i].x, match.player_pos[0].x);
                    ASSERT_EQ(match.ball_pos[i].y, match.player_pos[0].y);
                } else {
                    double step = std::sqrt(dist_sq(ball_before[i].x, ball_before[i].y,
                                                    match.ball_pos[i].x, match.ball_pos[i].y));
                    // The length of the whole step is limited, not each axis, so a diagonal push
                    // is no faster. The small excess allows for rounding.
                    ASSERT_LE(step, 1.0001);
                    if (step > 0) {
                        // The flag from before the tick is the one that counts: a push that starts
                        // on this tick may move the ball from the next one on.
                        ASSERT_TRUE(pushed_before[i]) << "moved without a push";
                        ASSERT_LE(++moves[i], 30) << "a push longer than 30 moves";
                        ++stats.pushed_moves;
                    }
                }
                // 30 ticks left means a push has just started, or started again. Resetting after
                // the count lets a move on this same tick belong to the old push: after ten moves,
                // the count goes to 11 and then to 0.
                if (match.ball_push_ticks[i] == 30)
                    moves[i] = 0;
            }
        }
        if (match_over) {
            ++stats.timed_out;
            // match_over tells running out of time from leaving by Escape, and a match that ran
            // out must have lasted its full length to the tick.
            EXPECT_EQ(ticks_in_match, MATCH_TICKS);
        } else {
            ++stats.escaped;
        }
    }

    // The run is only worth something if it went through what it checks.
    EXPECT_GT(stats.blasts, 10);
    EXPECT_GT(stats.pushed_moves, 100);
    EXPECT_GT(stats.carried_ticks, 100);
    EXPECT_GT(stats.scored_ticks, 100);
    EXPECT_GT(stats.timed_out, 0);
    RecordProperty("ticks", stats.ticks);
}

} // namespace
