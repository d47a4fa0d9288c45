// How long F11 takes: the game's own start-up, full screen, then switches to the window and back,
// each by the display layer's own poll after a press of F11 handed to the keyboard driver's
// low-level hook, as the driver hands it a real one. Each switch is timed from the poll that sees the press until the poll returns
// with the new display in place, and the ticks the timer counted meanwhile are noted: the game
// drops them, so its clock stands still for that long and then goes on from where it stood.
//   pellmarsh_bench_display_switch [SWITCHES]
#include "shell/display.h"
#include "shell/game.h"
#include "shell/startup.h"

#include "probe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char **argv) {
    const int switches = argc > 1 ? std::atoi(argv[1]) : 10;
    init_program();
    // The first poll finds no switch key held and starts taking presses.
    poll_display_switch();
    std::vector<double> to_window, to_full_screen;
    std::vector<double> ticks_missed;
    bool clock_held = true;
    for (int i = 0; i < 2 * switches; ++i) {
        // The display settles and the window manager does its part before the next press.
        rest(300);
        const bool leaving_full_screen = current_display().kind != DisplayKind::Window;
        const int pending = pending_ticks.load();
        keyboard_lowlevel_callback(KEY_F11);
        const long long start = steady_ns();
        poll_display_switch();
        const double ms = (steady_ns() - start) / 1e6;
        keyboard_lowlevel_callback(KEY_F11 | 0x80);
        if ((current_display().kind != DisplayKind::Window) == leaving_full_screen) {
            std::printf("F11 did not switch the display\n");
            return 1;
        }
        // The key is up: the next poll takes presses again.
        poll_display_switch();
        (leaving_full_screen ? to_window : to_full_screen).push_back(ms);
        // A tick may land between the switch's end and this look; more would have piled up in it.
        if (pending_ticks.load() > pending + 1)
            clock_held = false;
        ticks_missed.push_back(ms * TICK_RATE / 1000);
        // Nothing runs the ticks here; keep the counter from growing without end.
        pending_ticks.store(0);
        std::printf("  switch %2d to the %s: %.1f ms\n", i + 1,
                    leaving_full_screen ? "window" : "full screen", ms);
    }
    std::printf("switch to the window, median of %d: %.1f ms; back to full screen: %.1f ms; the "
                "game's clock stands still for that long (about %.1f ticks) and goes on%s\n",
                switches, median(to_window), median(to_full_screen), median(ticks_missed),
                clock_held ? " from where it stood" : ", but ticks came in the switch's wake");
    std::printf("switch_ms %.1f\n", std::max(median(to_window), median(to_full_screen)));
    return clock_held ? 0 : 1;
}
END_OF_MAIN()
