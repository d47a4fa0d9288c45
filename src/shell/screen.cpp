#include "shell/screen.h"

#include "audio/audio.h"
#include "shell/display.h"
#include "shell/focus.h"
#include "shell/game.h"
#include "shell/pads.h"

#include <semaphore.h>

#include <cerrno>

namespace {

// Read by the timer thread at every tick: the Display menu turns it on and off as the game runs.
std::atomic<bool> low_cpu{false};
bool (*pass_hook)() = nullptr;
// Posted by the timer thread at every tick with low_cpu (and by the close button); only a waiting
// loop takes. Made the first time low_cpu goes on, before the timer thread may post.
sem_t tick_posted;
std::atomic<bool> tick_posted_ready{false};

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
    if (on && !tick_posted_ready.load()) {
        sem_init(&tick_posted, 0, 0);
        tick_posted_ready.store(true);
    }
    low_cpu.store(on);
}

bool low_cpu_in_use() {
    return low_cpu.load();
}

void wake_screen_loop() {
    // sem_post is safe from any thread and never blocks.
    if (tick_posted_ready.load())
        sem_post(&tick_posted);
}

void count_tick() {
    pending_ticks.fetch_add(1);
    // The loop that never waits needs no post; posts it would never take would only pile up.
    if (low_cpu.load(std::memory_order_relaxed))
        wake_screen_loop();
}

void run_screen(const Screen &s) {
    s.enter();
    while (!s.is_done() && !close_requested.load()) {
        if (low_cpu.load() && !wait_for_tick())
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
