// Online matches between two simulated machines: the soak that the test suite runs (many matches
// over a spread of link conditions, every one of which must end with both machines agreeing,
// and with the state that the same controls give offline), and the figures make bench prints.
//
//   pellmarsh_netsim --soak N [--first-seed S]     N matches over round trips 0-300 ms, jitter up
//                                                  to 30 ms, loss 0-10 %; status 1 on any fault
//   pellmarsh_netsim --figures [--matches N]       ticks waited and deepest rollback per round
//                                                  trip, bytes a second, input delay compared
#include "netsim.h"

#include <getopt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// A match went wrong if the machines disagree, either never finished it, they came to different
// states, the controls both hold step offline to another or its replay does not check as
// recorded, or one guessed further than it may.
std::string fault_of(const SimOutcome &o) {
    const SimSide &a = o.side[0], &b = o.side[1];
    if (a.disagreed || b.disagreed)
        return "the two games disagree";
    if (!a.finished || !b.finished)
        return "no finished end";
    if (a.final_hash != b.final_hash)
        return "different final states";
    if (a.final_hash != o.offline_hash)
        return "the controls replayed offline give another state";
    if (!o.replay_as_recorded)
        return "the match's replay does not check as recorded: " + o.replay_line;
    if (a.end != b.end)
        return "different ends";
    if (a.time_up_sounds > 1 || b.time_up_sounds > 1)
        return "the time-up sound played twice";
    if (std::max(a.deepest_rollback, b.deepest_rollback) > SESSION_MAX_GUESS)
        return "a rollback went further back than the guessing may";
    return "";
}

int soak(int matches, unsigned first_seed) {
    std::mt19937 pick(first_seed);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(pick);
    };
    int faults = 0, waited = 0, deepest = 0, widest = 0, left = 0, paused = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int n = 0; n < matches; ++n) {
        SimMatch m;
        m.seed = first_seed + static_cast<unsigned>(n);
        m.link.round_trip_ms = uniform(0, 300);
        m.link.jitter_ms = uniform(0, 30);
        m.link.loss = uniform(0, 0.10);
        m.link.duplicate = uniform(0, 0.02);
        m.link.reorder = uniform(0, 0.05);
        m.input_delay = n % (SESSION_MAX_DELAY + 1);
        m.levels[0] = static_cast<ComputerLevel>(1 + n % 3);
        m.levels[1] = static_cast<ComputerLevel>(1 + (n / 3) % 3);
        // One match in ten is checked as --replay --check checks it; the others replayed only.
        m.check_replay_fully = n % 10 == 0;
        // One match in ten is left early, and one in ten paused for a while.
        if (n % 10 == 3) {
            m.host_leaves_at = 200 + static_cast<int>(uniform(0, 900));
            ++left;
        }
        if (n % 10 == 7) {
            m.host_pauses_at = 100 + static_cast<int>(uniform(0, 1000));
            m.pause_ms = uniform(100, 3000);
            ++paused;
        }
        const SimOutcome o = simulate_match(m);
        const std::string fault = fault_of(o);
        if (!fault.empty()) {
            ++faults;
            std::printf(
                "FAULT seed %u, round trip %.0f ms, jitter %.0f ms, loss %.1f %%, delay %d: "
                "%s\n",
                m.seed, m.link.round_trip_ms, m.link.jitter_ms, 100 * m.link.loss, m.input_delay,
                fault.c_str());
        }
        waited += o.side[0].ticks_waited + o.side[1].ticks_waited;
        deepest = std::max({deepest, o.side[0].deepest_rollback, o.side[1].deepest_rollback});
        widest = std::max(widest, o.side[0].widest_gap);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d matches (%d left early, %d paused) over round trips 0-300 ms, jitter up to "
                "30 ms, loss up to 10 %%, in %.1f s: %d faults; ticks waited %.1f a match, "
                "deepest rollback %d ticks, widest gap between the machines %d ticks\n",
                matches, left, paused, seconds, faults, double(waited) / (2 * matches), deepest,
                widest);
    return faults ? 1 : 0;
}

struct Figures {
    double waited = 0, deepest = 0, bytes_per_second = 0, widest = 0;
    int unfinished = 0;
};

Figures figures_at(double round_trip, double loss, int delay, int matches) {
    Figures f;
    for (int n = 0; n < matches; ++n) {
        SimMatch m;
        m.seed = 1000 + static_cast<unsigned>(n);
        m.link.round_trip_ms = round_trip;
        m.link.jitter_ms = 10;
        m.link.loss = loss;
        m.input_delay = delay;
        const SimOutcome o = simulate_match(m);
        f.unfinished += !fault_of(o).empty();
        f.waited += (o.side[0].ticks_waited + o.side[1].ticks_waited) / 2.0;
        f.deepest = std::max<double>(
            {f.deepest, double(o.side[0].deepest_rollback), double(o.side[1].deepest_rollback)});
        f.widest = std::max<double>(f.widest, o.side[0].widest_gap);
        const double bps = std::max(o.side[0].bytes_sent, o.side[1].bytes_sent) / o.seconds;
        f.bytes_per_second = std::max(f.bytes_per_second, bps);
    }
    f.waited /= matches;
    return f;
}

int figures(int matches) {
    std::printf("%d matches each, the computer on both sides, jitter 10 ms\n", matches);
    std::printf("%-28s %12s %10s %9s %8s %10s\n", "link", "ticks waited", "deepest", "widest",
                "B/s", "unfinished");
    auto row = [&](const char *name, double rtt, double loss, int delay) {
        const Figures f = figures_at(rtt, loss, delay, matches);
        std::printf("%-28s %12.1f %10.0f %9.0f %8.0f %10d\n", name, f.waited, f.deepest, f.widest,
                    f.bytes_per_second, f.unfinished);
        return f;
    };
    const double rtts[] = {50, 100, 200, 300};
    Figures at100;
    for (double rtt : rtts) {
        char name[64];
        std::snprintf(name, sizeof name, "%.0f ms, 2 %% loss, delay %d", rtt, NET_DEFAULT_DELAY);
        Figures f = row(name, rtt, 0.02, NET_DEFAULT_DELAY);
        if (rtt == 100)
            at100 = f;
    }
    const Figures worst = row("300 ms, 10 % loss", 300, 0.10, NET_DEFAULT_DELAY);
    for (int delay = 0; delay <= SESSION_MAX_DELAY; ++delay) {
        char name[64];
        std::snprintf(name, sizeof name, "100 ms, 2 %% loss, delay %d", delay);
        row(name, 100, 0.02, delay);
    }
    // What the link really carries, ENet's headers and all, over ten seconds of a match in real
    // time on loopback.
    const EnetFigures enet = measure_over_enet(10);
    std::printf("over ENet on loopback, %d ticks: host sends %.0f B/s, joiner %.0f B/s%s\n",
                enet.ticks, enet.host_bytes_per_second, enet.joiner_bytes_per_second,
                enet.connected ? "" : " (NOT CONNECTED)");
    std::printf("online_ticks_waited_100ms %.1f\n", at100.waited);
    std::printf("online_deepest_rollback_100ms %.0f\n", at100.deepest);
    std::printf("online_unfinished_300ms_10pct %d\n", worst.unfinished);
    // The real link's figure when it could be measured, the simulation's estimate otherwise.
    std::printf("online_bytes_per_second %.0f\n",
                enet.connected ? std::max(enet.host_bytes_per_second, enet.joiner_bytes_per_second)
                               : std::max(at100.bytes_per_second, worst.bytes_per_second));
    return 0;
}

void usage_and_exit() {
    std::fprintf(stderr, "usage: pellmarsh_netsim --soak N [--first-seed S] | --figures "
                         "[--matches N]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    int soak_matches = 0, figure_matches = 20;
    bool want_figures = false;
    unsigned first_seed = 1;
    const option options[] = {{"soak", required_argument, nullptr, 's'},
                              {"first-seed", required_argument, nullptr, 'f'},
                              {"figures", no_argument, nullptr, 'g'},
                              {"matches", required_argument, nullptr, 'n'},
                              {nullptr, 0, nullptr, 0}};
    int opt;
    while ((opt = getopt_long(argc, argv, "", options, nullptr)) != -1) {
        switch (opt) {
        case 's':
            soak_matches = std::atoi(optarg);
            break;
        case 'f':
            first_seed = static_cast<unsigned>(std::strtoul(optarg, nullptr, 10));
            break;
        case 'g':
            want_figures = true;
            break;
        case 'n':
            figure_matches = std::max(1, std::atoi(optarg));
            break;
        default:
            usage_and_exit();
        }
    }
    if (want_figures == (soak_matches > 0))
        usage_and_exit();
    return want_figures ? figures(figure_matches) : soak(soak_matches, first_seed);
}
