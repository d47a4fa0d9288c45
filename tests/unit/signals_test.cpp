#include "shell/game.h"
#include "shell/signals.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
const int CRASH_SIGNALS[] = {SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV};

// What allegro_init does to the signals between hold_stop_signals and catch_stop_signals.
void stand_in_for_allegro_handler(int) {}
void trap_like_allegro() {
    for (int sig : {SIGINT, SIGTERM, SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV})
        std::signal(sig, stand_in_for_allegro_handler);
}

void start_up() {
    hold_stop_signals();
    trap_like_allegro();
    catch_stop_signals();
}

// Every test starts as the program does, with no signal arrived and nothing closing, and leaves
// the dispositions and the mask of the process as it found them: the tests share one process.
class StopSignalsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        forget_stop_signal();
        close_requested = false;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask_before);
        for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
            sigaction(STOP_SIGNALS[i], nullptr, &stop_before[i]);
        for (size_t i = 0; i < std::size(CRASH_SIGNALS); ++i)
            sigaction(CRASH_SIGNALS[i], nullptr, &crash_before[i]);
    }
    void TearDown() override {
        // Ignored, a signal still held is dropped rather than taken once the mask is restored.
        for (int sig : STOP_SIGNALS)
            std::signal(sig, SIG_IGN);
        pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
        for (size_t i = 0; i < std::size(STOP_SIGNALS); ++i)
            sigaction(STOP_SIGNALS[i], &stop_before[i], nullptr);
        for (size_t i = 0; i < std::size(CRASH_SIGNALS); ++i)
            sigaction(CRASH_SIGNALS[i], &crash_before[i], nullptr);
        forget_stop_signal();
        close_requested = false;
    }
    sigset_t mask_before;
    struct sigaction stop_before[std::size(STOP_SIGNALS)];
    struct sigaction crash_before[std::size(CRASH_SIGNALS)];
};

class StopSignalTest : public StopSignalsTest, public ::testing::WithParamInterface<int> {};

} // namespace

// During start-up the signal is held: start-up sees it between its steps, and the handler
// takes it once released, ending the screens as the close button does.
TEST_P(StopSignalTest, SignalDuringStartUpIsSeenThenEndsTheScreens) {
    start_up();
    kill(getpid(), GetParam());
    EXPECT_TRUE(stop_signalled());
    EXPECT_FALSE(close_requested.load());
    release_stop_signals();
    EXPECT_TRUE(close_requested.load());
    EXPECT_TRUE(stop_signalled());
}

TEST_P(StopSignalTest, ShutdownEndsTheProcessByTheSameSignalQuietly) {
    int sig = GetParam();
    EXPECT_EXIT(
        {
            start_up();
            release_stop_signals();
            kill(getpid(), sig);
            // Caught, not yet the end: the flow has its chance to unwind first.
            if (!close_requested.load())
                std::_Exit(3);
            end_if_stop_signalled();
            std::_Exit(0);
        },
        ::testing::KilledBySignal(sig), "^$");
}

TEST_P(StopSignalTest, SecondSignalEndsTheProcessAtOnce) {
    int sig = GetParam();
    EXPECT_EXIT(
        {
            start_up();
            release_stop_signals();
            kill(getpid(), SIGTERM);
            if (!close_requested.load())
                std::_Exit(3);
            kill(getpid(), sig);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(sig), "^$");
}

INSTANTIATE_TEST_SUITE_P(EachStopSignal, StopSignalTest, ::testing::ValuesIn(STOP_SIGNALS),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(sigabbrev_np(info.param));
                         });

TEST_F(StopSignalsTest, NothingArrivedMeansNoStop) {
    start_up();
    release_stop_signals();
    end_if_stop_signalled();
    EXPECT_FALSE(stop_signalled());
    EXPECT_FALSE(close_requested.load());
}

// nohup, or a script's background job: a signal ignored from the start stays ignored. Allegro's
// traps on the crash signals go, and whatever was there before (a sanitizer's, say) comes back.
TEST_F(StopSignalsTest, IgnoredSignalsStayIgnoredAndCrashSignalsGetTheirOldActions) {
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    start_up();
    release_stop_signals();
    struct sigaction now {};
    for (int sig : {SIGHUP, SIGINT}) {
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << sigabbrev_np(sig);
    }
    for (size_t i = 0; i < std::size(CRASH_SIGNALS); ++i) {
        sigaction(CRASH_SIGNALS[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, crash_before[i].sa_handler) << sigabbrev_np(CRASH_SIGNALS[i]);
    }
    kill(getpid(), SIGHUP);
    EXPECT_FALSE(stop_signalled());
    EXPECT_FALSE(close_requested.load());
}
