// Game pads, filled in joy[] as Allegro's Linux joystick driver fills it: the stick and the d-pad
// against the player's moves, the buttons against blasts and drops with the keys' press rules,
// Start leaving the match, and the menus and screens worked by pad.
#include "match_fixture.h"
#include "pad_fixture.h"

#include "match/final_scores.h"
#include "screens/instructions.h"
#include "screens/intro.h"
#include "screens/title_menu.h"
#include "shell/controls.h"
#include "shell/pads.h"

#include <vector>

#include <unistd.h>

namespace {

std::string directions(const PlayerControls &c) {
    return std::string(c.up ? "u" : ".") + (c.down ? "d" : ".") + (c.left ? "l" : ".") +
           (c.right ? "r" : ".");
}

class PadTest : public MatchTest {
  protected:
    void SetUp() override {
        MatchTest::SetUp();
        plug_pad(0);
    }
};

TEST_F(PadTest, StickAndDpadMoveTheirPlayerInEightDirectionsPastTheDeadZone) {
    struct Case {
        const char *what;
        int stick_x, stick_y, dpad_x, dpad_y;
        const char *held;
    };
    const Case cases[] = {
        {"at rest", 0, 0, 0, 0, "...."},
        {"a stick that drifts within the dead zone", PAD_DEAD_ZONE, -PAD_DEAD_ZONE, 0, 0, "...."},
        {"just past it", PAD_DEAD_ZONE + 1, -PAD_DEAD_ZONE - 1, 0, 0, "u..r"},
        {"full left", -128, 0, 0, 0, "..l."},
        {"down and a little right", 60, 127, 0, 0, ".d.r"},
        {"up and left", -90, -90, 0, 0, "u.l."},
        {"d-pad down", 0, 0, 0, 127, ".d.."},
        {"d-pad up and right", 0, 0, 127, -127, "u..r"},
        {"stick and d-pad apart", 127, 0, -127, 0, "..lr"},
    };
    for (const Case &c : cases) {
        lean(0, STICK_X, c.stick_x);
        lean(0, STICK_Y, c.stick_y);
        lean(0, DPAD_X, c.dpad_x);
        lean(0, DPAD_Y, c.dpad_y);
        // A trigger rests at its far end and is neither stick nor d-pad.
        lean(0, LEFT_TRIGGER, -128);
        EXPECT_EQ(directions(read_player_controls(0)), c.held) << c.what;
        EXPECT_EQ(directions(read_player_controls(1)), "....") << c.what;
    }
}

TEST_F(PadTest, KeysAndThePadMoveOnePlayerTogether) {
    press(KEY_RIGHT);
    lean(0, STICK_Y, -127);
    tick(3);
    EXPECT_EQ(match.player_pos[0].x, 66.5f);
    EXPECT_EQ(match.player_pos[0].y, 54.5f);
}

// Blast and let go follow the keys' rules: a blast per press, and none for a button already down
// when the match opens; letting go for as long as the button is held.
TEST_F(PadTest, TheFirstButtonBlastsOncePerPressAndTheSecondLetsGoWhileHeld) {
    hold(0, BUTTON_A);
    lay_out_match();
    tick(5);
    EXPECT_EQ(match.blasts_left[0], 3) << "held since the match opened";
    hold(0, BUTTON_A, false);
    tick();
    hold(0, BUTTON_A);
    tick(5);
    EXPECT_EQ(match.blasts_left[0], 2) << "held for five ticks";
    hold(0, BUTTON_A, false);
    tick();
    hold(0, BUTTON_A);
    tick();
    EXPECT_EQ(match.blasts_left[0], 1);
    EXPECT_EQ(match.blasts_left[1], 3);

    place_ball(0, match.player_pos[0].x, match.player_pos[0].y);
    tick();
    ASSERT_EQ(match.carried_ball[0], 0);
    hold(0, BUTTON_B);
    lean(0, STICK_X, 127);
    tick(3);
    EXPECT_EQ(match.carried_ball[0], NO_BALL) << "let go while held";
    hold(0, BUTTON_B, false);
    tick();
    EXPECT_EQ(match.carried_ball[0], NO_BALL) << "the ball lies where it was let go";
}

// The first pad plays player 1 and the second player 2 unless the bindings say otherwise; a
// player's buttons are whichever its bindings name.
TEST_F(PadTest, EachPadPlaysThePlayerItsBindingsGiveIt) {
    plug_pad(1);
    struct Case {
        const char *what;
        int pad[PLAYER_COUNT];
        int pad_blast[PLAYER_COUNT];
        const char *moves; // "p1 p2" directions when pad 0 leans right and pad 1 leans down
        int blasts_left[PLAYER_COUNT];
    };
    const Case cases[] = {
        {"the defaults", {0, 1}, {BUTTON_A, BUTTON_A}, "...r .d..", {2, 2}},
        {"swapped", {1, 0}, {BUTTON_A, BUTTON_A}, ".d.. ...r", {2, 2}},
        {"player 1 on no pad", {NO_PAD, 1}, {BUTTON_A, BUTTON_A}, ".... .d..", {3, 2}},
        {"both on the first", {0, 0}, {BUTTON_A, BUTTON_A}, "...r ...r", {2, 2}},
        {"player 2 blasts with X", {0, 1}, {BUTTON_A, BUTTON_X}, "...r .d..", {2, 3}},
    };
    for (const Case &c : cases) {
        Bindings b = default_bindings();
        for (int p = 0; p < PLAYER_COUNT; ++p) {
            b.pad[p] = c.pad[p];
            b.pad_blast[p] = c.pad_blast[p];
        }
        set_bindings(b);
        lay_out_match();
        lean(0, STICK_X, 127);
        lean(1, STICK_Y, 127);
        tick();
        hold(0, BUTTON_A);
        hold(1, BUTTON_A);
        tick();
        hold(0, BUTTON_A, false);
        hold(1, BUTTON_A, false);
        EXPECT_EQ(directions(read_player_controls(0)) + " " + directions(read_player_controls(1)),
                  c.moves)
            << c.what;
        EXPECT_EQ(match.blasts_left[0], c.blasts_left[0]) << c.what;
        EXPECT_EQ(match.blasts_left[1], c.blasts_left[1]) << c.what;
    }
}

// Back leaves by Escape's rule (held, not latched, on every tick); Start, reached for by habit to
// stop a game, pauses it instead of throwing it away. The pad must be a player's.
TEST_F(PadTest, BackOnAPlayersPadLeavesTheMatchAsEscapeDoesAndStartPausesIt) {
    plug_pad(2);
    struct Case {
        const char *what;
        int pad, button, pad_leave;
        bool leaves, pauses;
    };
    const Case cases[] = {
        {"Start", 0, BUTTON_START, PAD_START_BUTTONS, false, true},
        {"Back", 0, BUTTON_BACK, PAD_START_BUTTONS, true, false},
        {"B lets go, it does not leave", 0, BUTTON_B, PAD_START_BUTTONS, false, false},
        {"a pad nobody plays", 2, BUTTON_START, PAD_START_BUTTONS, false, false},
        {"a leave button of the player's own", 0, BUTTON_X, BUTTON_X, true, false},
        {"Back once another button leaves", 0, BUTTON_BACK, BUTTON_X, false, false},
    };
    for (const Case &c : cases) {
        Bindings b = default_bindings();
        b.pad_leave[0] = c.pad_leave;
        set_bindings(b);
        quit_requested = false;
        lay_out_match();
        tick();
        hold(c.pad, c.button);
        tick();
        EXPECT_EQ(quit_requested, c.leaves) << c.what;
        EXPECT_EQ(esc_was_down, c.leaves) << c.what;
        EXPECT_EQ(match_paused(), c.pauses) << c.what;
        hold(c.pad, c.button, false);
        tick();
        EXPECT_FALSE(esc_was_down) << c.what;
    }
}

TEST_F(PadTest, PadsThatCannotTellAreTakenForTheUsualLayouts) {
    struct Case {
        int axes, buttons;
        int dpad_x, dpad_y, start, back;
    };
    const Case cases[] = {
        {8, 11, 6, 7, 7, 6},   // Xbox
        {8, 13, 6, 7, 9, 8},   // PlayStation
        {7, 12, 5, 6, 9, 8},   // a plain USB pad
        {4, 12, 2, 3, 9, 8},   // one stick and a d-pad
        {2, 10, -1, -1, 9, 8}, // a d-pad and nothing else
    };
    for (const Case &c : cases) {
        PadLayout l = usual_pad_layout(c.axes, c.buttons);
        EXPECT_EQ(l.dpad_axis_x, c.dpad_x) << c.axes << " axes";
        EXPECT_EQ(l.dpad_axis_y, c.dpad_y) << c.axes << " axes";
        EXPECT_EQ(l.start_button, c.start) << c.buttons << " buttons";
        EXPECT_EQ(l.back_button, c.back) << c.buttons << " buttons";
    }
    PadLayout l;
    EXPECT_FALSE(read_pad_layout("/dev/null", l)) << "not a joystick";
    EXPECT_FALSE(read_pad_layout("/nonexistent/js0", l));

    // Seven axes: the driver makes the last one a throttle, and the d-pad's x ends a stick.
    plug_pad(0, 7, 12, usual_pad_layout(7, 12));
    joy[0].stick[2].axis[1].pos = -127;
    joy[0].stick[3].axis[0].pos = 127;
    EXPECT_EQ(directions(read_player_controls(0)), ".dl.");
}

// A d-pad that reports buttons moves, and its buttons are not buttons for the menus.
TEST_F(PadTest, ADpadOfButtonsMovesButNeverChooses) {
    // After the pad's twelve other buttons: up, down, left, right.
    PadLayout l;
    const int up = 12, down = 13, left = 14, right = 15;
    l.dpad_button[0] = up;
    l.dpad_button[1] = down;
    l.dpad_button[2] = left;
    l.dpad_button[3] = right;
    plug_pad(0, 4, 16, l);
    struct Case {
        std::vector<int> held;
        const char *moves;
    };
    const Case cases[] = {
        {{up}, "u..."},    {{down}, ".d.."},      {{left}, "..l."},
        {{right}, "...r"}, {{up, right}, "u..r"},
    };
    for (const Case &c : cases) {
        for (int b : {up, down, left, right})
            hold(0, b, false);
        for (int b : c.held)
            hold(0, b);
        EXPECT_EQ(directions(read_player_controls(0)), c.moves);
        EXPECT_EQ(menu_up_held(), c.moves[0] == 'u') << c.moves;
        EXPECT_EQ(menu_down_held(), c.moves[1] == 'd') << c.moves;
        EXPECT_FALSE(any_pad_button_held()) << c.moves;
        EXPECT_FALSE(menu_close_held()) << c.moves;
    }
}

using PadScreensTest = PadTest;

// Up and down on any pad move the highlight once per push; the first button chooses, the second
// goes back; whatever is held as the menu opens waits to be let go.
TEST_F(PadScreensTest, ThePadWorksTheTitleMenuByTheKeysRules) {
    plug_pad(1);
    title_menu_screen.enter();
    lean(1, STICK_Y, 127);
    hold(0, BUTTON_A);
    run_ticks(title_menu_screen.update, 3);
    EXPECT_EQ(title_menu_list.cursor, MENU_START) << "held as the menu opened";
    lean(1, STICK_Y, 0);
    hold(0, BUTTON_A, false);
    title_menu_screen.update();
    lean(1, DPAD_Y, 127);
    run_ticks(title_menu_screen.update, 3);
    EXPECT_EQ(title_menu_list.cursor, MENU_COMPUTER) << "the second pad's d-pad, held, moves once";
    lean(1, DPAD_Y, 0);
    lean(0, STICK_Y, -127);
    title_menu_screen.update();
    EXPECT_EQ(title_menu_list.cursor, MENU_START);
    EXPECT_FALSE(menu_confirmed);
    hold(1, BUTTON_A);
    title_menu_screen.update();
    EXPECT_TRUE(menu_confirmed) << "the first button chooses";
    EXPECT_FALSE(instructions_chosen);

    title_menu_screen.enter();
    hold(1, BUTTON_A, false);
    hold(0, BUTTON_B);
    title_menu_screen.update();
    EXPECT_FALSE(quit_requested) << "held as the menu opened";
    hold(0, BUTTON_B, false);
    title_menu_screen.update();
    hold(0, BUTTON_B);
    title_menu_screen.update();
    EXPECT_TRUE(quit_requested) << "the second button goes back, as Escape";
}

// On the title menu a pad's Start chooses as its first button does, with the same latch; Back is
// no Escape there, where it would end the game.
TEST_F(PadScreensTest, StartChoosesOnTheTitleMenuAndBackDoesNot) {
    struct Case {
        const char *what;
        int button;
        bool held_as_it_opens;
        bool chooses;
    };
    const Case cases[] = {
        {"Start", BUTTON_START, false, true},
        {"A", BUTTON_A, false, true},
        {"Back", BUTTON_BACK, false, false},
        {"X", BUTTON_X, false, false},
        {"Start held as the menu opens, from the match it left", BUTTON_START, true, false},
    };
    for (const Case &c : cases) {
        reset_shared_state();
        plug_pad(0);
        hold(0, c.button, c.held_as_it_opens);
        title_menu_screen.enter();
        title_menu_screen.update();
        hold(0, c.button);
        run_ticks(title_menu_screen.update, 2);
        EXPECT_EQ(menu_confirmed, c.chooses) << c.what;
        EXPECT_EQ(menu_countdown > 0, c.chooses) << c.what;
        EXPECT_FALSE(instructions_chosen || quit_requested) << c.what;
        hold(0, c.button, false);
    }
}

// A pad pulled out is seen by its device hanging up, here the write end of a pipe closing. From
// the next poll it holds nothing, whatever Allegro last read from it: a stick leaned as it was
// pulled must not walk its player on, in a match too.
TEST_F(PadTest, APadPulledOutHoldsNothingFromTheNextPoll) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    watch_pad_device(0, ends[0]);
    lean(0, STICK_X, 127);
    hold(0, BUTTON_B);
    // A pad's device always has events waiting; they are not a hang-up.
    ASSERT_EQ(write(ends[1], "e", 1), 1);
    poll_pads();
    tick(2);
    EXPECT_EQ(match.player_pos[0].x, 64.5f) << "the stick walks player 1";
    EXPECT_TRUE(pad_present(0));

    close(ends[1]);
    poll_pads();
    const Vec2 at = match.player_pos[0];
    tick(3);
    EXPECT_EQ(match.player_pos[0].x, at.x) << "a pulled pad walked its player";
    EXPECT_FALSE(pad_present(0));
    EXPECT_EQ(held_string(read_player_controls(0)), "......");
    hold(0, BUTTON_START);
    EXPECT_FALSE(leave_match_held());
    EXPECT_FALSE(menu_choose_held());
    EXPECT_FALSE(menu_close_held());

    title_menu_screen.enter();
    title_menu_screen.draw();
    EXPECT_TRUE(shows_centred_text("no game pads", FIELD_W / 2, 216, makecol(160, 160, 160), -1));
    watch_pad_device(0, -1);
    EXPECT_TRUE(pad_present(0)) << "a pad no longer watched is there";
}

// Any button skips the intro; any button closes the instructions and the final scores, pressed
// afresh as Space is, and the second button is their Escape.
TEST_F(PadScreensTest, AnyButtonEndsTheIntroAndClosesTheOtherScreens) {
    install_fake_mouse();
    intro_screen.enter();
    intro_screen.update();
    EXPECT_FALSE(intro_over);
    hold(0, BUTTON_START);
    intro_screen.update();
    EXPECT_TRUE(intro_over);
    hold(0, BUTTON_START, false);

    struct Closing {
        const char *name;
        const Screen &screen;
    };
    for (const Closing &s : {Closing{"instructions", instructions_screen},
                             Closing{"final scores", final_scores_screen}}) {
        for (int button : {BUTTON_X, BUTTON_B}) {
            reset_shared_state();
            plug_pad(0);
            hold(0, button);
            // As the title menu leaves its Escape latch when the second button is held through
            // the choice of Instructions.
            esc_was_down = true;
            s.screen.enter();
            run_ticks(s.screen.update, 3);
            EXPECT_FALSE(s.screen.is_done()) << s.name << ": held as it opened, button " << button;
            hold(0, button, false);
            s.screen.update();
            hold(0, button);
            s.screen.update();
            EXPECT_TRUE(s.screen.is_done()) << s.name << ": pressed again, button " << button;
            hold(0, button, false);
        }
    }
}

} // namespace
