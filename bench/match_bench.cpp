// CPU time of one match tick and of one match frame drawn into back_buffer, with the cost of
// clearing back_buffer beside the frame as its floor, and the computer player's share of a tick
// at each level. No display is needed: the frame is drawn into a memory bitmap of the game's
// depth, exactly where the game draws it.
#include "live_match.h"

#include "match/computer_seat.h"
#include "match/match_screen.h"
#include "match/match.h"
#include "match/replay.h"
#include "match/sync_test.h"
#include "shell/controls.h"
#include "shell/game.h"
#include "shell/startup.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

// Medians of several repetitions, so that one disturbed run does not decide the figure.
constexpr int REPETITIONS = 7;

// Puts a fresh match some way into play: balls pushed, one carried, players away from goal.
static long start_match(long ticks) {
    match_enter();
    long t = 0;
    for (; t < ticks; ++t) {
        script_keys(t);
        match_update();
    }
    return t;
}

static void BM_MatchTick(benchmark::State &state) {
    long t = start_match(0);
    for (auto _ : state) {
        script_keys(t);
        match_update();
        // Keep the clock and the blasts from running out, so every tick is a tick of play.
        if (++t % 90 == 0) {
            match.ticks_left = MATCH_TICKS;
            match.blasts_left[0] = match.blasts_left[1] = BLASTS_PER_MATCH;
        }
    }
}
BENCHMARK(BM_MatchTick)->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);

// What recording a match adds to each tick: both players' controls appended to the record, which
// starts afresh, its room reserved, with every match.
static void BM_RecordTick(benchmark::State &state) {
    Replay record;
    const PlayerControls held[PLAYER_COUNT] = {{true, false, true, false, false, true},
                                               {false, true, false, false, true, false}};
    for (auto _ : state) {
        if (record.ticks() == MATCH_TICKS) {
            state.PauseTiming();
            for (auto &c : record.controls) {
                c.clear();
                c.reserve(MATCH_TICKS);
            }
            state.ResumeTiming();
        }
        record_tick(record, held);
        benchmark::DoNotOptimize(record.controls[0].data());
    }
}
BENCHMARK(BM_RecordTick)->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);

// One rollback of online play at its deepest: the state of eight ticks ago loaded, and eight ticks
// stepped again, each saved before it is stepped, as the session does.
static void BM_Rollback8(benchmark::State &state) {
    start_match(200);
    const MatchState eight_ago = match;
    MatchState slots[ROLLBACK_MAX_DEPTH];
    PlayerControls held[ROLLBACK_MAX_DEPTH][PLAYER_COUNT];
    for (int t = 0; t < ROLLBACK_MAX_DEPTH; ++t) {
        held[t][0].right = held[t][1].up = true;
        held[t][0].blast = t == 3;
    }
    for (auto _ : state) {
        match = eight_ago;
        for (int t = 0; t < ROLLBACK_MAX_DEPTH; ++t) {
            slots[t] = match;
            step_match(match, held[t]);
        }
        benchmark::DoNotOptimize(slots);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Rollback8)->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);

static void BM_MatchFrame(benchmark::State &state) {
    start_match(40);
    for (auto _ : state) {
        match_draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatchFrame)->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);

// The computer's own share of a tick: seeing, remembering and deciding, timed alone, over whole
// matches it plays as player 2 against the scripted player 1, from the deal to time-up.
static PlayerControls computer_held;
static PlayerControls held_as_decided(int) {
    return computer_held;
}

static void BM_ComputerTick(benchmark::State &state) {
    play_by_computer(1, static_cast<ComputerLevel>(state.range(0)));
    set_controls_source(1, held_as_decided);
    long t = start_match(0);
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        computer_held = computer_controls(1);
        const auto ended = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
        script_keys(t++);
        match_update();
        if (match_is_done())
            t = start_match(0);
    }
    play_by_computer(1, ComputerLevel::Off);
}
BENCHMARK(BM_ComputerTick)
    ->DenseRange(static_cast<int>(ComputerLevel::Easy), static_cast<int>(ComputerLevel::Hard))
    ->UseManualTime()
    ->Repetitions(REPETITIONS)
    ->ReportAggregatesOnly(true);

static void BM_ClearOnly(benchmark::State &state) {
    for (auto _ : state) {
        clear_to_color(back_buffer, col_black);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearOnly)->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);

// Keeps each benchmark's median CPU time per iteration, for the summary lines.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> median_ns;
    // The computer's figures are timed by hand around its call alone, per level.
    std::map<std::string, double> computer_median_ns;
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                median_ns[run.run_name.function_name] = run.GetAdjustedCPUTime();
                if (run.run_name.function_name == "BM_ComputerTick")
                    computer_median_ns[run.run_name.args] = run.GetAdjustedRealTime();
            }
    }
};

int main(int argc, char **argv) {
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return 1;
    set_color_depth(COLOR_DEPTH);
    make_colours();
    back_buffer = create_bitmap(FIELD_W, FIELD_H);

    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double tick = reporter.median_ns["BM_MatchTick"];
    const double record = reporter.median_ns["BM_RecordTick"];
    const double rollback = reporter.median_ns["BM_Rollback8"];
    const double frame = reporter.median_ns["BM_MatchFrame"];
    const double clear = reporter.median_ns["BM_ClearOnly"];
    std::printf("match tick: %.0f ns CPU (target under 1000 ns)\n", tick);
    std::printf("match frame: %.0f ns CPU, of which a bare clear of back_buffer %.0f ns "
                "(target under 40000 ns)\n",
                frame, clear);
    double computer = 0;
    for (const auto &[level, ns] : reporter.computer_median_ns) {
        std::printf("computer player, level %s: %.0f ns a tick\n",
                    computer_level_name(static_cast<ComputerLevel>(std::stoi(level))), ns);
        computer = std::max(computer, ns);
    }
    std::printf("computer tick, dearest level: %.0f ns (target under 20000 ns)\n", computer);
    std::printf("recording a tick: %.1f ns CPU (target under 1000 ns)\n", record);
    std::printf("a rollback of 8 ticks (load, 8 saves and steps): %.0f ns CPU (target under "
                "50000 ns)\n",
                rollback);
    std::printf("rollback_8_ns %.0f\n", rollback);
    std::printf("tick_ns %.0f\n", tick);
    std::printf("record_tick_ns %.1f\n", record);
    std::printf("computer_tick_ns %.0f\n", computer);
    std::printf("frame_draw_ns %.0f\n", frame);
    return 0;
}
