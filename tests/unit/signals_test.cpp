#include "shell/game.h"
#include "shell/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>

// Each test runs in a process of its own, so the dispositions and the mask it sets do not leak.
namespace {

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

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

class StopSignalTest : public ::testing::TestWithParam<int> {};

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

TEST(StopSignalsTest, NothingArrivedMeansNoStop) {
    start_up();
    release_stop_signals();
    end_if_stop_signalled();
    EXPECT_FALSE(stop_signalled());
    EXPECT_FALSE(close_requested.load());
}

// nohup, or a script's background job: a signal ignored from the start stays ignored. Allegro's
// traps on the crash signals go, and whatever was there before (a sanitizer's, say) comes back.
TEST(StopSignalsTest, IgnoredSignalsStayIgnoredAndCrashSignalsGetTheirOldActions) {
    const int crash_signals[] = {SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV};
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGINT, SIG_IGN);
    struct sigaction before[std::size(crash_signals)];
    for (size_t i = 0; i < std::size(crash_signals); ++i)
        sigaction(crash_signals[i], nullptr, &before[i]);
    start_up();
    release_stop_signals();
    struct sigaction now {};
    for (int sig : {SIGHUP, SIGINT}) {
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << sigabbrev_np(sig);
    }
    for (size_t i = 0; i < std::size(crash_signals); ++i) {
        sigaction(crash_signals[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, before[i].sa_handler) << sigabbrev_np(crash_signals[i]);
    }
    kill(getpid(), SIGHUP);
    EXPECT_FALSE(stop_signalled());
    EXPECT_FALSE(close_requested.load());
}
