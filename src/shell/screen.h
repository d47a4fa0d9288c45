#pragma once

// A screen is four operations that the one loop drives: reset on entry, say when it is over,
// advance one logic tick, paint a frame into back_buffer.
struct Screen {
    void (*enter)();
    bool (*is_done)();
    void (*update)();
    void (*draw)();
};

// Runs a screen from its enter until is_done holds at the top of a pass. Logic runs once per
// pending timer tick, never waiting; every pass draws and shows one frame.
void run_screen(const Screen &screen);

// One frame onto the display: back_buffer doubled in both directions.
void present_frame();
