#include "support.h"

#include "screens/intro.h"
#include "shell/screen.h"

#include <functional>

using IntroTest = GameTest;

TEST_F(IntroTest, CardShowsOnlyItsGreyLineOnBlack) {
    intro_screen.enter();
    intro_screen.draw();
    const char *line = "tovalune presents";
    EXPECT_TRUE(shows_text(line, 4, 50, makecol(GREY_DIM, GREY_DIM, GREY_DIM), -1));
    // Outside the line's cells, nothing but black.
    int right = 4 + text_length(font, line) - 1;
    int bottom = 50 + text_height(font) - 1;
    int lit = pixels_other_than(0, 0, FIELD_W - 1, FIELD_H - 1, col_black) -
              pixels_other_than(4, 50, right, bottom, col_black);
    EXPECT_EQ(lit, 0);
}

// Given what the player does from the start, the tick on which the intro ends; when it ends,
// the mouse is parked at (400, 200) away from the menu's text.
TEST_F(IntroTest, EndsAfter120TicksOrAtTheLeftButtonOrABufferedKey) {
    struct Case {
        const char *what;
        std::function<void()> input;
        int ends_on_tick;
    };
    const Case cases[] = {
        {"nothing", [] {}, 121},
        {"left button", [] { mouse_b = 1; }, 1},
        {"left and right buttons", [] { mouse_b = 3; }, 1},
        {"right button", [] { mouse_b = 2; }, 121},
        {"middle button", [] { mouse_b = 4; }, 121},
        {"a key pressed during start-up", [] { simulate_keypress(KEY_A << 8 | 'a'); }, 1},
        {"a key down but never buffered", [] { press(KEY_A); }, 121},
    };
    install_fake_mouse();
    for (const Case &c : cases) {
        release_all_keys();
        clear_keybuf();
        mouse_b = 0;
        position_mouse(10, 10);
        intro_screen.enter();
        c.input();
        int ticks = 0;
        while (!intro_screen.is_done() && ticks < 500) {
            EXPECT_EQ(mouse_x, 10) << c.what;
            intro_screen.update();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ends_on_tick) << c.what;
        EXPECT_EQ(mouse_x, 400) << c.what;
        EXPECT_EQ(mouse_y, 200) << c.what;
    }
}

// Under the loop: ticks that piled up during start-up do not count, and the mouse poll before
// each tick is what lets a held button end the card.
TEST_F(IntroTest, UnderTheLoopCountsOnlyTicksFromItsEntry) {
    struct Case {
        int buttons;
        int ticks_at_end;
    };
    const Case cases[] = {{0, 121}, {1, 1}};
    // The timer: one tick arrives per pass.
    set_audio_listener([](AudioCall call, int, int) {
        if (call == AudioCall::FeedMusic)
            pending_ticks.fetch_add(1);
    });
    for (const Case &c : cases) {
        install_fake_mouse();
        set_fake_mouse_buttons(c.buttons);
        position_mouse(10, 10);
        mouse_b = 0;
        pending_ticks.store(500);
        run_screen(intro_screen);
        EXPECT_EQ(intro_ticks, c.ticks_at_end) << "buttons " << c.buttons;
        EXPECT_EQ(mouse_x, 400);
    }
}
