#include "shell/signals.h"

#include "shell/game.h"
#include "shell/screen.h"

#include <allegro.h>
#include <dumb.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <iterator>

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
// Allegro traps these too and shuts down inside the handler, which can hang or crash again in a
// crashing program: a crash stays a plain crash (or whatever a sanitizer made of it), and
// SIGQUIT keeps its core dump.
constexpr int CRASH_SIGNALS[] = {SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV};

// The first stop signal taken by the handler; 0 until then.
std::atomic<int> stop_signal{0};
// The stop signals this run catches: those not ignored when the program started.
sigset_t caught;
struct sigaction stop_actions_at_start[std::size(STOP_SIGNALS)];
struct sigaction crash_actions_at_start[std::size(CRASH_SIGNALS)];

// Runs on any thread, at any moment: only atomics and the semaphore post, both safe here.
void on_stop_signal(int sig) {
    int none = 0;
    if (stop_signal.compare_exchange_strong(none, sig)) {
        close_requested.store(true);
        wake_screen_loop();
        return;
    }
    // A second signal while the game shuts down: end now. The signal stays blocked until the
    // handler returns, and then its default action ends the process.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

int held_stop_signal() {
    sigset_t pending;
    sigpending(&pending);
    for (int sig : STOP_SIGNALS)
        if (sigismember(&caught, sig) && sigismember(&pending, sig))
            return sig;
    return 0;
}

} // namespace

void hold_stop_signals() {
    sigemptyset(&caught);
    for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
        sigaction(STOP_SIGNALS[i], nullptr, &stop_actions_at_start[i]);
        if (stop_actions_at_start[i].sa_handler != SIG_IGN)
            sigaddset(&caught, STOP_SIGNALS[i]);
    }
    for (size_t i = 0; i < std::size(CRASH_SIGNALS); ++i)
        sigaction(CRASH_SIGNALS[i], nullptr, &crash_actions_at_start[i]);
    pthread_sigmask(SIG_BLOCK, &caught, nullptr);
}

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    // One handler at a time: a second signal is seen as the second only after the first is noted.
    action.sa_mask = caught;
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i) {
        if (sigismember(&caught, STOP_SIGNALS[i]))
            sigaction(STOP_SIGNALS[i], &action, nullptr);
        else
            sigaction(STOP_SIGNALS[i], &stop_actions_at_start[i], nullptr);
    }
    for (size_t i = 0; i < std::size(CRASH_SIGNALS); ++i)
        sigaction(CRASH_SIGNALS[i], &crash_actions_at_start[i], nullptr);
}

void release_stop_signals() {
    pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
}

bool stop_signalled() {
    return stop_signal.load() != 0 || held_stop_signal() != 0;
}

void end_if_stop_signalled() {
    if (!stop_signalled())
        return;
    // A signal still held is taken now, so that another one cuts the shutdown short.
    release_stop_signals();
    int sig = stop_signal.load();
    if (sig == 0)
        return;
    // What the exit hooks do at a normal end: music first, then Allegro, which restores the
    // display and removes its threads.
    dumb_exit();
    allegro_exit();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void forget_stop_signal() {
    stop_signal.store(0);
}
