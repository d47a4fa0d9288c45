// Runs the real start-up and screen loop with a screen that only counts its updates, for a
// stretch of steady-clock time, and checks that the 45 Hz timer neither loses nor adds ticks:
// at the end, the updates run plus the ticks still pending are within one tick of 45 a second
// times the time since the screen was entered, and at no pass did the ticks delivered so far
// run more than one tick ahead of the clock. The screen is entered anywhere between two ticks,
// so a count can lead the clock by up to a whole tick, and the timer thread wakes a few
// milliseconds early or late: both bounds allow that jitter on top of the tick. A tick counted
// twice, or lost, still breaks them. How far they fell behind at worst is printed: on a
// loaded machine the timer thread can be held up, and it catches up afterwards.
// Needs an X display.
// Usage: pellmarsh_tick_rate [seconds [game options]]   (exit status 0 when the rate held)
// The game options are the program's own, such as --low-cpu.
#include "shell/game.h"
#include "shell/options.h"
#include "shell/screen.h"
#include "shell/startup.h"

#include <allegro.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Clock = std::chrono::steady_clock;

// About 5.6 ms: how far the timer thread's wake-ups may stray from the steady clock.
constexpr double TIMER_JITTER_TICKS = 0.25;

static double run_seconds = 20.0;
static Clock::time_point entered;
static long updates = 0;
static long passes = 0;
static double worst_lag = 0.0;  // ticks delivered fell this far behind the clock, at worst
static double worst_lead = 0.0; // and ran this far ahead of it, at worst

static double elapsed() {
    return std::chrono::duration<double>(Clock::now() - entered).count();
}

static void counting_enter() {
    // The same start as the intro: ticks counted during start-up are not this screen's.
    pending_ticks.store(0);
    entered = Clock::now();
}

static bool counting_is_done() {
    const double t = elapsed();
    const double drift = static_cast<double>(updates + pending_ticks.load()) - TICK_RATE * t;
    if (-drift > worst_lag)
        worst_lag = -drift;
    if (drift > worst_lead)
        worst_lead = drift;
    ++passes;
    return t >= run_seconds;
}

static void counting_update() {
    ++updates;
}

static void counting_draw() {
    clear_to_color(back_buffer, col_black);
    textprintf_ex(back_buffer, font, 4, 4, col_white, -1, "%ld", updates);
}

int main(int argc, char **argv) {
    if (argc > 1)
        run_seconds = std::atof(argv[1]);
    std::vector<const char *> game_args = {"pellmarsh"};
    for (int i = 2; i < argc; ++i)
        game_args.push_back(argv[i]);
    const Options options = parse_options(static_cast<int>(game_args.size()), game_args.data());
    if (options.action != OptionsAction::Play) {
        report_options(options);
        return 2;
    }
    init_program(options.settings);
    const Screen counting = {counting_enter, counting_is_done, counting_update, counting_draw};
    run_screen(counting);
    const int left = pending_ticks.load();
    const double t = elapsed();
    const double expected = TICK_RATE * t;
    std::printf("elapsed %.3f s, updates %ld, pending left %d, expected %.2f, passes %ld "
                "(%.0f a second), worst lag %.2f ticks, worst lead %.2f ticks\n",
                t, updates, left, expected, passes, passes / t, worst_lag, worst_lead);
    bool ok = true;
    if (std::fabs(updates + left - expected) > 1.0 + TIMER_JITTER_TICKS) {
        std::printf("FAIL: %ld ticks in %.3f s, not %d a second\n", updates + left, t, TICK_RATE);
        ok = false;
    }
    if (worst_lead > 1.0 + TIMER_JITTER_TICKS) {
        std::printf("FAIL: ticks ran %.2f ahead of the clock\n", worst_lead);
        ok = false;
    }
    // A sanitizer's report at exit may end the process without flushing stdio.
    std::fflush(stdout);
    return ok ? 0 : 1;
}
END_OF_MAIN()
