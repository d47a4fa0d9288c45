#include "shell/screen.h"

#include "audio/audio.h"
#include "shell/display.h"
#include "shell/focus.h"
#include "shell/game.h"
#include "shell/pads.h"

#include <semaphore.h>

#include <cerrno>

namespace {

bool low_cpu = false;
bool (*pass_hook)() = nullptr;
// Posted by the timer thread at every tick (and by the close button); only a waiting loop takes.
sem_t tick_posted;
bool tick_posted_ready = false;

// Sleeps until a tick is pending; false if the window is closing instead. Posts that piled up
// while the loop did not wait are taken here without drawing a frame for each.
bool wait_for_tick() {
    while (pending_ticks.load() == 0 && !close_requested.load()) {
        if (sem_wait(&tick_posted) != 0 && errno != EINTR)
            break;
    }
    return !close_requested.load();
}

} // namespace

void set_pass_hook(bool (*hook)()) {
    pass_hook = hook;
}

void set_low_cpu(bool on) {
    if (on && !tick_posted_ready) {
        sem_init(&tick_posted, 0, 0);
        tick_posted_ready = true;
    }
    low_cpu = on;
}

void wake_screen_loop() {
    // sem_post is safe from any thread and never blocks.
    if (tick_posted_ready)
        sem_post(&tick_posted);
}

void run_screen(const Screen &s) {
    s.enter();
    while (!s.is_done() && !close_requested.load()) {
        if (low_cpu && !wait_for_tick())
            return;
        poll_display_switch();
        feed_music();
        if (pass_hook && pass_hook())
            return;
        while (pending_ticks.load() > 0) {
            poll_mouse();
            poll_pads();
            poll_window_focus();
            s.update();
            pending_ticks.fetch_sub(1);
        }
        s.draw();
        present_frame();
        // Sound files left by start-up come in one a pass, after the frame, so that the first
        // screen shows at once and keeps its pace while they load.
        load_next_asset();
    }
}
