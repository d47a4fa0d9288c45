// Pausing a match: nothing moves and the clock stands for as long as it lasts, the match goes on
// from the very tick it stood at, P is a pause key only where no player has it, and a window that
// loses the focus pauses the match and quiets the music.
#include "match_fixture.h"
#include "pad_fixture.h"

#include "match/replay_files.h"
#include "shell/focus.h"

namespace {

using PauseTest = MatchTest;

// Player 1 walks right and blasts, player 2 walks up; with a pause of 500 ticks after tick 100,
// the match at tick 300 is the one an unpaused match reaches at tick 300.
TEST_F(PauseTest, APausedMatchStandsStillAndGoesOnFromTheTickItStoodAt) {
    std::srand(4);
    match_enter();
    const MatchState dealt = match;
    auto play = [](int t) {
        key[KEY_RIGHT] = t % 40 < 30;
        key[KEY_M] = t % 60 == 20;
        key[KEY_W] = t % 50 < 20;
    };
    for (int t = 0; t < 100; ++t) {
        play(t);
        match_update();
    }
    press(KEY_P);
    match_update();
    ASSERT_TRUE(match_paused());
    const MatchState at_pause = match;
    for (int t = 0; t < 500; ++t) {
        play(t);
        match_update();
        ASSERT_TRUE(match == at_pause) << "paused tick " << t;
    }
    release_all_keys();
    match_update();
    press(KEY_P);
    match_update();
    ASSERT_FALSE(match_paused());
    release(KEY_P);
    for (int t = 100; t < 300; ++t) {
        play(t);
        match_update();
    }
    EXPECT_EQ(MATCH_TICKS - match.ticks_left, 300);

    MatchState unpaused = dealt;
    const Replay &r = played_match_record();
    ASSERT_EQ(r.ticks(), 300) << "paused ticks are not recorded";
    for (int t = 0; t < 300; ++t) {
        const PlayerControls held[PLAYER_COUNT] = {r.controls[0][t], r.controls[1][t]};
        step_match(unpaused, held);
    }
    EXPECT_EQ(match_hash(match), match_hash(unpaused));
    EXPECT_TRUE(r.controls[0][105].right && r.controls[1][105].up);
}

// A row's input on player 1's pad rather than the keyboard: PAD_INPUT + the button.
constexpr int PAD_INPUT = KEY_MAX;

void hold_input(int input, bool down = true) {
    if (input >= PAD_INPUT)
        hold(0, input - PAD_INPUT, down);
    else
        key[input] = down;
}

// Which keys and buttons pause, and which then go on or leave: P (unless a player's), Pause or a
// pad's Start; then P, Pause, Space or a pad's first button goes on, and Back leaves as Escape.
TEST_F(PauseTest, PauseGoOnAndLeaveKeys) {
    struct Case {
        const char *what;
        int pause_with, then;
        bool p_bound;
        bool pauses, leaves;
    };
    const Case cases[] = {
        {"P, P", KEY_P, KEY_P, false, true, false},
        {"Pause, Space", KEY_PAUSE, KEY_SPACE, false, true, false},
        {"P, Pause", KEY_P, KEY_PAUSE, false, true, false},
        {"P when a player moves with it", KEY_P, KEY_P, true, false, false},
        {"Pause when P is a player's", KEY_PAUSE, KEY_PAUSE, true, true, false},
        {"a pad's Start, its first button", PAD_INPUT + BUTTON_START, PAD_INPUT + BUTTON_A, false,
         true, false},
        {"P, a pad's Back", KEY_P, PAD_INPUT + BUTTON_BACK, false, true, true},
    };
    plug_pad(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bindings b = default_bindings();
        if (c.p_bound)
            b.key[1][ACTION_UP] = KEY_P;
        set_bindings(b);
        release_all_keys();
        lay_out_match();
        match_update();
        hold_input(c.pause_with);
        match_update();
        EXPECT_EQ(match_paused(), c.pauses);
        if (!c.pauses) {
            EXPECT_EQ(match.player_pos[1].y, 178.5f) << "P walks player 2 up";
            continue;
        }
        match_update();
        EXPECT_TRUE(match_paused()) << "held, the key that paused does not go on";
        hold_input(c.pause_with, false);
        match_update();
        hold_input(c.then);
        match_update();
        EXPECT_EQ(match_is_done(), c.leaves);
        EXPECT_FALSE(match_over) << "left, not played out";
        if (c.leaves) {
            EXPECT_TRUE(match_paused()) << "left from the pause, not gone on first";
        } else {
            EXPECT_FALSE(match_paused());
            match_update();
            EXPECT_EQ(match.blasts_left[0], BLASTS_PER_MATCH) << "what went on, still held, blasts";
        }
        hold_input(c.then, false);
    }
}

// Space (player 1's let-go) goes on; still held after, it drops nothing, and a pad's first button
// (its blast) fires nothing, until let go and pressed again.
TEST_F(PauseTest, TheKeyThatWentOnNeitherDropsNorBlastsUntilLetGo) {
    place_ball(0, match.player_pos[0].x, match.player_pos[0].y);
    match_update();
    ASSERT_EQ(match.carried_ball[0], 0);
    press(KEY_P);
    match_update();
    release(KEY_P);
    match_update();
    press(KEY_SPACE);
    press(KEY_M);
    match_update();
    ASSERT_FALSE(match_paused());
    run_ticks(match_update, 5);
    EXPECT_EQ(match.carried_ball[0], 0) << "Space from going on let go of the ball";
    EXPECT_EQ(match.blasts_left[0], 3) << "a blast held through going on fired";
    release(KEY_SPACE);
    release(KEY_M);
    match_update();
    press(KEY_SPACE);
    press(KEY_M);
    match_update();
    EXPECT_EQ(match.carried_ball[0], NO_BALL);
    EXPECT_EQ(match.blasts_left[0], 2);
}

TEST_F(PauseTest, APauseKeyHeldAsTheMatchOpensDoesNotPause) {
    press(KEY_P);
    lay_out_match();
    run_ticks(match_update, 5);
    EXPECT_FALSE(match_paused());
}

TEST_F(PauseTest, EscapeLeavesAPausedMatch) {
    match_update();
    press(KEY_P);
    match_update();
    release(KEY_P);
    press(KEY_ESC);
    match_update();
    EXPECT_TRUE(match_is_done());
    EXPECT_FALSE(match_over);
}

bool focus = true;
bool focus_now() {
    return focus;
}

// The window loses the focus: the match pauses and the music stands; it comes back: the music
// goes on at once, the match when a player says so.
TEST_F(PauseTest, LosingTheFocusPausesTheMatchAndQuietsTheMusic) {
    set_focus_backend(focus_now);
    clear_audio_log();
    focus = false;
    poll_window_focus();
    match_update();
    EXPECT_TRUE(match_paused());
    focus = true;
    poll_window_focus();
    run_ticks(match_update, 3);
    EXPECT_TRUE(match_paused());
    press(KEY_SPACE);
    match_update();
    EXPECT_FALSE(match_paused());
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{{AudioCall::QuietMusic, 1, 0},
                                                    {AudioCall::QuietMusic, 0, 0}}));
    set_focus_backend(nullptr);
}

TEST_F(PauseTest, APausedMatchIsDrawnDimmedWithHowToGoOn) {
    place_ball(0, 200.5f, 200.5f);
    match_update();
    press(KEY_P);
    match_update();
    match_draw();
    const int ball = pixel(200, 200);
    EXPECT_NEAR(getr(ball), 128, 3) << "a ball at half its light";
    EXPECT_EQ(getg(ball) + getb(ball), 0);
    EXPECT_TRUE(shows_centred_text("paused", FIELD_W / 2, 100, col_white, -1));
    EXPECT_TRUE(shows_centred_text("P, Pause or Space: go on", FIELD_W / 2, 120, col_white, -1));
    EXPECT_TRUE(shows_centred_text("Esc: leave the match", FIELD_W / 2, 132, col_white, -1));
}

// The notice names what goes on and what leaves at that moment, and nothing that does not: P
// only while no player has it, a pad's buttons only while the pad is there and has them. Every
// line fits the field in the built-in font, and is drawn a line below the one before.
TEST_F(PauseTest, TheNoticeNamesWhatGoesOnAndWhatLeaves) {
    struct Case {
        const char *what;
        bool p_bound;
        int pads_plugged;
        bool played;          // pad 1 plays player 1 and pad 2 player 2; else nobody plays
        int leave_1, leave_2; // the players' pad_leave
        bool start_and_back;  // in the pads' maps; else neither
        const char *notice;   // its lines, each ended by |
    };
    const int back = PAD_START_BUTTONS;
    const Case cases[] = {
        {"no pad", false, 0, true, back, back, true,
         "paused|P, Pause or Space: go on|Esc: leave the match|"},
        {"P a player's", true, 0, true, back, back, true,
         "paused|Pause or Space: go on|Esc: leave the match|"},
        {"player 1's pad", false, 1, true, back, back, true,
         "paused|P, Pause or Space: go on|pad Start or button 1: go on|"
         "Esc or Back: leave the match|"},
        {"both players' pads, P a player's", true, 2, true, back, back, true,
         "paused|Pause or Space: go on|pad Start or button 1: go on|"
         "Esc or Back: leave the match|"},
        {"a pad nobody plays", false, 1, false, back, back, true,
         "paused|P, Pause or Space: go on|pad button 1: go on|Esc: leave the match|"},
        {"a pad with no Start or Back", false, 1, true, back, back, false,
         "paused|P, Pause or Space: go on|pad button 1: go on|Esc: leave the match|"},
        {"player 1 leaves with X, player 2 with Back", false, 2, true, BUTTON_X, back, true,
         "paused|P, Pause or Space: go on|pad Start or button 1: go on|"
         "Esc, button 3 or Back: leave the match|"},
        {"each with a leave button of its own", false, 2, true, 9, 10, true,
         "paused|P, Pause or Space: go on|pad Start or button 1: go on|"
         "Esc, button 10 or button 11: leave|"},
        {"a leave button the pad does not have", false, 1, true, PAD_BUTTONS, back, true,
         "paused|P, Pause or Space: go on|pad Start or button 1: go on|Esc: leave the match|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_shared_state();
        Bindings b = default_bindings();
        if (c.p_bound)
            b.key[1][ACTION_UP] = KEY_P;
        if (!c.played)
            b.pad[0] = b.pad[1] = NO_PAD;
        b.pad_leave[0] = c.leave_1;
        b.pad_leave[1] = c.leave_2;
        set_bindings(b);
        for (int n = 0; n < c.pads_plugged; ++n)
            plug_pad(n, PAD_AXES, PAD_BUTTONS, c.start_and_back ? xbox_layout() : PadLayout{});
        const std::vector<std::string> lines = pause_notice_lines();
        std::string notice;
        for (const std::string &line : lines) {
            notice += line + "|";
            EXPECT_LE(line.size(), NOTICE_CHARS) << line;
        }
        EXPECT_EQ(notice, c.notice);
        clear_to_color(back_buffer, col_black);
        draw_pause_notice();
        const int ys[] = {100, 120, 132, 144};
        for (size_t i = 0; i < lines.size() && i < 4; ++i)
            EXPECT_TRUE(shows_centred_text(lines[i].c_str(), FIELD_W / 2, ys[i], col_white, -1))
                << lines[i];
    }
}

// The black under the notice grows with its lines: a ball under the last line of four is
// hidden, and a ball just beside the black only dimmed.
TEST_F(PauseTest, TheNoticesBlackTakesItsWidestAndItsLastLine) {
    plug_pad(0);
    // The widest line, 28 glyphs, from x 48 to 271: the black from 36 to 283, down to row 155.
    place_ball(0, 160.5f, 155.5f);
    place_ball(1, 34.5f, 125.5f);
    match_update();
    press(KEY_P);
    match_update();
    match_draw();
    EXPECT_EQ(pixel(160, 155), col_black) << "under the last line";
    EXPECT_NEAR(getr(pixel(160, 158)), 128, 3) << "below the black, dimmed";
    EXPECT_EQ(pixel(37, 125), col_black) << "in the margin beside the widest line";
    EXPECT_NEAR(getr(pixel(34, 125)), 128, 3) << "beside the black, dimmed";
}

} // namespace
