#pragma once

// A screen is four operations that the one loop drives: reset on entry, say when it is over,
// advance one logic tick, paint a frame into back_buffer.
struct Screen {
    void (*enter)();
    bool (*is_done)();
    void (*update)();
    void (*draw)();
};

// Runs a screen from its enter until is_done holds at the top of a pass, or the window is
// closing. Logic runs once per pending timer tick; every pass draws and shows one frame. By
// default a pass never waits; with low_cpu set it first sleeps until a tick is pending.
void run_screen(const Screen &screen);

// Runs once every pass of the loop, on every screen, before its ticks: online play keeps its
// connection alive this way whatever the screen. When it returns true the screen in hand gives
// way at once (the other machine started a match), and run_screen returns. nullptr for nothing.
void set_pass_hook(bool (*hook)());

// Chosen at start-up, and again at any moment from the Display menu.
void set_low_cpu(bool on);
bool low_cpu_in_use();
// A tick has been counted or the window is closing: a waiting loop goes on. Any thread.
void wake_screen_loop();
// The timer's tick: counts one pending tick and, with low_cpu, wakes the loop waiting for it.
void count_tick();
