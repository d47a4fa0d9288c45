// The least a program does to show the field at the desktop's whole-number scale 45 times a
// second: a window of the desktop's size, a 320x240 bitmap stretched into its middle once per
// tick of a 45 Hz timer, the loop asleep on a semaphore in between, as the game's --low-cpu loop
// is. Prints the processor time it used, in percent of one core, over SECONDS after a second of
// warming up: the floor beneath the game's own figure at that size.
//   pellmarsh_bench_paced_copy [SECONDS]
#include "probe.h"

#include <allegro.h>

#include <semaphore.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

static sem_t ticked;

static void tick() {
    sem_post(&ticked);
}

static double cpu_seconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return cpu_microseconds(usage) / 1e6;
}

int main(int argc, char **argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    if (allegro_init() != 0)
        return 1;
    set_color_depth(32);
    install_keyboard();
    install_timer();
    sem_init(&ticked, 0, 0);
    install_int_ex(tick, BPS_TO_TIMER(45));
    set_window_title("bare");
    int w = 640;
    int h = 480;
    get_desktop_resolution(&w, &h);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, w, h, 0, 0) != 0)
        return 1;
    const int scale = std::max(1, std::min(w / 320, h / 240));
    const int x = (w - 320 * scale) / 2;
    const int y = (h - 240 * scale) / 2;
    BITMAP *frame = create_bitmap(320, 240);
    clear_to_color(frame, makecol(0, 0, 0));
    textout_ex(frame, font, "bare", 4, 4, makecol(255, 255, 255), -1);

    long long start = 0;
    double cpu_start = 0;
    const long long warm_until = steady_ns() + 1'000'000'000LL;
    bool measuring = false;
    for (;;) {
        sem_wait(&ticked);
        const long long now = steady_ns();
        if (!measuring && now >= warm_until) {
            measuring = true;
            start = now;
            cpu_start = cpu_seconds();
        }
        if (measuring && now - start >= static_cast<long long>(seconds * 1e9))
            break;
        stretch_blit(frame, screen, 0, 0, 320, 240, x, y, 320 * scale, 240 * scale);
    }
    const double wall = (steady_ns() - start) / 1e9;
    const double percent = 100 * (cpu_seconds() - cpu_start) / wall;
    std::printf("bare paced copy to %dx%d on %dx%d: %.1f %% of a core\n", 320 * scale,
                240 * scale, w, h, percent);
    std::printf("bare_paced_percent %.1f\n", percent);
    return 0;
}
END_OF_MAIN()
