// The least an Allegro program does to show a frame the way the game does: the same drivers,
// the same mode, one bitmap stretched onto the display. Then it keeps stretching for as long
// as the game's start-up probe plays, so that both peaks are taken after the same kind of use.
#include "probe.h"

#include <allegro.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

// The icon Allegro's X driver makes for its window; no installed header declares it.
extern "C" char **allegro_icon;

static volatile int ticks = 0;
static void tick() {
    ticks = ticks + 1;
}

int main() {
    // The driver would make the library's own icon inside allegro_init, asking the X server for
    // its colours: some six round trips before the first frame. The game has it make none and
    // gives its own as it shows its first frame, which the figure counts; a bare start that still
    // made one would flatter the game.
    allegro_icon = nullptr;
    if (allegro_init() != 0)
        return 1;
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    set_color_depth(32);
    install_keyboard();
    install_mouse();
    install_timer();
    install_int_ex(tick, BPS_TO_TIMER(45));
    set_window_title("bare");
    // Full screen as the game opens it: a window of the desktop's size.
    int w = 640;
    int h = 480;
    get_desktop_resolution(&w, &h);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, w, h, 0, 0) != 0)
        return 1;
    BITMAP *frame = create_bitmap(320, 240);
    clear_to_color(frame, makecol(0, 0, 0));
    stretch_blit(frame, screen, 0, 0, 320, 240, 0, 0, 640, 480);
    const long long first_frame = steady_ns();
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const long cpu_us = cpu_microseconds(usage);

    const long long until = first_frame + 300'000'000LL;
    while (steady_ns() < until)
        stretch_blit(frame, screen, 0, 0, 320, 240, 0, 0, 640, 480);
    std::printf("first_frame_ns %lld\ncpu_us %ld\nvmhwm_kb %ld\n", first_frame, cpu_us,
                peak_resident_kb());
    return 0;
}
END_OF_MAIN()
