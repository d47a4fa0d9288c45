#include "shell/screen.h"

#include "audio/audio.h"
#include "shell/game.h"

void present_frame() {
    stretch_blit(back_buffer, screen, 0, 0, FIELD_W, FIELD_H, 0, 0, DISPLAY_W, DISPLAY_H);
}

void run_screen(const Screen &s) {
    s.enter();
    while (!s.is_done()) {
        feed_music();
        while (pending_ticks.load() > 0) {
            poll_mouse();
            s.update();
            pending_ticks.fetch_sub(1);
        }
        s.draw();
        present_frame();
    }
}
