#include "support.h"

#include "shell/display.h"
#include "shell/screen.h"
#include "shell/startup.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// A screen that writes down every call the loop makes, in one trace with the music feeds and the
// mouse polls. Its timer is a script: ticks_after_draw[n] ticks "arrive" while pass n draws.
namespace {

std::string trace;
int passes_wanted = 0;
int passes_drawn = 0;
std::vector<int> ticks_after_draw;

void note(const std::string &what) {
    if (!trace.empty())
        trace += ' ';
    trace += what;
}

void on_audio(AudioCall call, int, int) {
    if (call == AudioCall::FeedMusic)
        note("feed");
}

void on_poll() {
    note("poll");
}

void rec_enter() {
    note("enter");
}
bool rec_is_done() {
    note("done?");
    return passes_drawn >= passes_wanted;
}
// The tick count it sees shows whether the loop takes a tick off before or after update.
void rec_update() {
    note("update" + std::to_string(pending_ticks.load()));
}
void rec_draw() {
    note("draw");
    if (passes_drawn < static_cast<int>(ticks_after_draw.size()))
        pending_ticks.fetch_add(ticks_after_draw[passes_drawn]);
    ++passes_drawn;
}

const Screen recorder = {rec_enter, rec_is_done, rec_update, rec_draw};

class ScreenLoopTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        set_audio_listener(on_audio);
        install_fake_mouse(on_poll);
    }
    // Runs the recorder for the given passes with these ticks pending at the start.
    std::string run(int passes, int pending, std::vector<int> arriving = {}) {
        trace.clear();
        passes_drawn = 0;
        passes_wanted = passes;
        ticks_after_draw = arriving;
        pending_ticks.store(pending);
        run_screen(recorder);
        return trace;
    }
};

// " poll updateN ... poll update1": n ticks run back to back.
std::string ticks_run(int n) {
    std::string s;
    for (int t = n; t >= 1; --t)
        s += " poll update" + std::to_string(t);
    return s;
}

} // namespace

TEST_F(ScreenLoopTest, EachPassTestsFeedsRunsEveryPendingTickThenDrawsOnce) {
    struct Case {
        const char *what;
        int passes;
        int pending;
        std::vector<int> arriving;
        std::string expected;
        int left;
    };
    const Case cases[] = {
        {"done before the first pass: its ticks stay pending", 0, 3, {}, "enter done?", 3},
        {"a pass with no tick still draws",
         2,
         0,
         {},
         "enter done? feed draw done? feed draw done?",
         0},
        {"two pending ticks, then none",
         2,
         2,
         {},
         "enter done? feed poll update2 poll update1 draw done? feed draw done?",
         0},
        {"ticks that arrive while drawing run in the next pass",
         3,
         0,
         {1, 2},
         "enter done? feed draw done? feed poll update1 draw "
         "done? feed poll update2 poll update1 draw done?",
         0},
        {"a stall of half a second: 22 ticks back to back, one draw",
         1,
         22,
         {},
         "enter done? feed" + ticks_run(22) + " draw done?",
         0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.passes, c.pending, c.arriving), c.expected) << c.what;
        EXPECT_EQ(pending_ticks.load(), c.left) << c.what;
    }
}

// The ticks of a pass all run even when the first one ends the screen; is_done is only asked at
// the top of the next pass.
TEST_F(ScreenLoopTest, TicksOfThePassRunAfterOneEndsTheScreen) {
    static int updates;
    updates = 0;
    const Screen ends_on_first_tick = {[] {}, [] { return updates > 0; }, [] { ++updates; }, [] {}};
    pending_ticks.store(5);
    run_screen(ends_on_first_tick);
    EXPECT_EQ(updates, 5);
}

// Ticks still pending when a screen ends belong to the next screen, unless its enter drops them.
TEST_F(ScreenLoopTest, LeftoverTicksRunInTheNextScreenUnlessItsEnterClearsThem) {
    static int updates;
    const Screen leaves_three = {[] {}, [] { return true; }, [] {}, [] {}};
    const Screen keeps = {[] {}, [] { return updates > 0 || pending_ticks.load() == 0; },
                          [] { ++updates; }, [] {}};
    const Screen clears = {[] { pending_ticks.store(0); },
                           [] { return updates > 0 || pending_ticks.load() == 0; },
                           [] { ++updates; }, [] {}};
    struct Case {
        const Screen *next;
        int expected_updates;
    } cases[] = {{&keeps, 3}, {&clears, 0}};
    for (const Case &c : cases) {
        updates = 0;
        pending_ticks.store(3);
        run_screen(leaves_three);
        run_screen(*c.next);
        EXPECT_EQ(updates, c.expected_updates);
    }
}

// Every pass shows its own frame: at the top of pass n+1 the display holds what pass n drew,
// each field pixel doubled into a 2x2 block.
TEST_F(ScreenLoopTest, EveryPassStretchesItsFrameOntoTheDisplay) {
    static std::vector<int> colours;
    static std::vector<int> seen_at_top;
    static int pass;
    colours = {makecol(200, 0, 0), makecol(0, 200, 0), makecol(0, 0, 200)};
    seen_at_top.clear();
    pass = 0;
    clear_to_color(screen, col_white);
    const Screen painter = {[] {},
                            [] {
                                seen_at_top.push_back(getpixel(screen, 2 * 7, 2 * 5));
                                return pass == 3;
                            },
                            [] {},
                            [] {
                                clear_to_color(back_buffer, col_black);
                                putpixel(back_buffer, 7, 5, colours[pass]);
                                putpixel(back_buffer, FIELD_W - 1, FIELD_H - 1, colours[pass]);
                                ++pass;
                            }};
    run_screen(painter);
    EXPECT_EQ(seen_at_top, (std::vector<int>{col_white, colours[0], colours[1], colours[2]}));

    struct Probe {
        int x, y, colour;
    };
    const Probe probes[] = {
        {14, 10, colours[2]},   {15, 10, colours[2]},  {14, 11, colours[2]},
        {15, 11, colours[2]},   {13, 10, col_black},   {16, 11, col_black},
        {14, 9, col_black},     {15, 12, col_black},   {638, 478, colours[2]},
        {639, 479, colours[2]}, {637, 479, col_black}, {639, 477, col_black},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(getpixel(screen, p.x, p.y), p.colour) << "display pixel " << p.x << "," << p.y;
}

// A window of any scale shows the whole field: field pixel (x, y) fills the block of display
// pixels from (x, y) times the scale.
TEST_F(ScreenLoopTest, TheFrameFillsADisplayOfAnyScale) {
    BITMAP *const display = screen;
    const int dot = makecol(200, 0, 0);
    clear_to_color(back_buffer, col_black);
    putpixel(back_buffer, 7, 5, dot);
    for (int scale = 1; scale <= 4; ++scale) {
        screen = create_bitmap(FIELD_W * scale, FIELD_H * scale);
        clear_to_color(screen, col_white);
        present_frame();
        for (int d = 0; d < scale; ++d) {
            EXPECT_EQ(getpixel(screen, 7 * scale + d, 5 * scale + d), dot) << "scale " << scale;
            EXPECT_EQ(getpixel(screen, 7 * scale - 1, 5 * scale + d), col_black)
                << "scale " << scale;
            EXPECT_EQ(getpixel(screen, 8 * scale, 5 * scale + d), col_black) << "scale " << scale;
        }
        EXPECT_EQ(getpixel(screen, screen->w - 1, screen->h - 1), col_black) << "scale " << scale;
        destroy_bitmap(screen);
    }
    screen = display;
}

// With low_cpu a pass sleeps until the timer's tick: every frame follows at least one update,
// where the default loop would draw thousands of frames between two ticks.
TEST_F(ScreenLoopTest, LowCpuDrawsOnlyAfterATick) {
    constexpr int TICKS = 6;
    static std::string log;
    static int updates;
    log.clear();
    updates = 0;
    const Screen counter = {[] {}, [] { return updates == TICKS; },
                            [] {
                                ++updates;
                                log += 'u';
                            },
                            [] { log += 'd'; }};
    set_low_cpu(true);
    std::thread timer([] {
        for (int i = 0; i < TICKS; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            tick_handler();
        }
    });
    run_screen(counter);
    timer.join();
    set_low_cpu(false);
    EXPECT_EQ(updates, TICKS);
    EXPECT_EQ(log.find("dd"), std::string::npos) << log;
    EXPECT_EQ(log.front(), 'u') << log;
}

// The close button ends a screen at the top of the next pass, though it is not done, and wakes a
// loop that sleeps for a tick that may never come.
TEST_F(ScreenLoopTest, AClosedWindowEndsTheScreenAtTheNextPass) {
    static int updates;
    static int draws;
    const Screen endless = {[] {}, [] { return false; },
                            [] {
                                if (++updates == 2)
                                    close_requested = true;
                            },
                            [] { ++draws; }};
    for (bool low_cpu : {false, true}) {
        updates = draws = 0;
        close_requested = false;
        set_low_cpu(low_cpu);
        pending_ticks.store(3);
        run_screen(endless);
        EXPECT_EQ(updates, 3) << "low_cpu " << low_cpu;
        EXPECT_EQ(draws, 1) << "low_cpu " << low_cpu;
    }

    close_requested = false;
    pending_ticks.store(0);
    std::thread window_manager([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        close_requested = true;
        wake_screen_loop();
    });
    updates = draws = 0;
    run_screen(endless);
    window_manager.join();
    set_low_cpu(false);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(draws, 0);
}
