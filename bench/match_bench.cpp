// CPU time of one match tick and of one match frame drawn into back_buffer, with the cost of
// clearing back_buffer beside the frame as its floor. No display is needed: the frame is drawn
// into a memory bitmap of the game's depth, exactly where the game draws it.
#include "live_match.h"

#include "match/match.h"
#include "shell/startup.h"

#include <benchmark/benchmark.h>

#include <cerrno>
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
            ticks_left = MATCH_TICKS;
            blasts_left[0] = blasts_left[1] = BLASTS_PER_MATCH;
        }
    }
}
BENCHMARK(BM_MatchTick)->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);

static void BM_MatchFrame(benchmark::State &state) {
    start_match(40);
    for (auto _ : state) {
        match_draw();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MatchFrame)->Repetitions(REPETITIONS)->ReportAggregatesOnly(true);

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
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                median_ns[run.run_name.function_name] = run.GetAdjustedCPUTime();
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
    const double frame = reporter.median_ns["BM_MatchFrame"];
    const double clear = reporter.median_ns["BM_ClearOnly"];
    std::printf("match tick: %.0f ns CPU (target under 1000 ns)\n", tick);
    std::printf("match frame: %.0f ns CPU, of which a bare clear of back_buffer %.0f ns "
                "(target under 40000 ns)\n",
                frame, clear);
    std::printf("tick_ns %.0f\n", tick);
    std::printf("frame_draw_ns %.0f\n", frame);
    return 0;
}
