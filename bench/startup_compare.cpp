// Start-up time and peak memory of the game against a bare Allegro program, each run as a fresh
// process many times, the two taking turns so that the machine's drift falls on both alike.
// Start-up runs from just before the process is spawned to the first frame it reports showing.
#include "probe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

struct Sample {
    double startup_ms; // wall time, spawn to first frame
    double cpu_ms;     // the probe's own processor time up to its first frame
    long vmhwm_kb;
};

// Runs one probe; its stdout is read back, its stderr (the sound system's complaints about a
// missing card, say) goes to the log.
static bool run_probe(const char *path, const char *log, Sample &out) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log, O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    char *argv[] = {const_cast<char *>(path), nullptr};
    pid_t pid;
    const long long spawned = steady_ns();
    const int err = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    if (err != 0) {
        close(pipe_fds[0]);
        return false;
    }
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    long long first_frame = 0;
    long cpu_us = 0;
    long kb = -1;
    if (std::sscanf(text.c_str(), "first_frame_ns %lld cpu_us %ld vmhwm_kb %ld", &first_frame,
                    &cpu_us, &kb) != 3)
        return false;
    out.startup_ms = (first_frame - spawned) / 1e6;
    out.cpu_ms = cpu_us / 1e3;
    out.vmhwm_kb = kb;
    return true;
}

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s GAME_PROBE BARE_PROBE LOG [ROUNDS]\n", argv[0]);
        return 2;
    }
    const char *game_probe = argv[1];
    const char *bare_probe = argv[2];
    const char *log = argv[3];
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 25;

    // One of each first, unmeasured: the files they load come into the page cache.
    Sample warm;
    if (!run_probe(game_probe, log, warm) || !run_probe(bare_probe, log, warm)) {
        std::fprintf(stderr, "a start-up probe failed; see %s\n", log);
        return 1;
    }
    std::vector<double> game_ms, bare_ms, ratio, game_cpu, bare_cpu;
    std::vector<long> game_kb, bare_kb;
    for (int r = 0; r < rounds; ++r) {
        Sample g, b;
        const bool game_first = r % 2 == 0;
        bool ok = game_first ? run_probe(game_probe, log, g) && run_probe(bare_probe, log, b)
                             : run_probe(bare_probe, log, b) && run_probe(game_probe, log, g);
        if (!ok) {
            std::fprintf(stderr, "a start-up probe failed; see %s\n", log);
            return 1;
        }
        ratio.push_back(g.startup_ms / b.startup_ms);
        game_cpu.push_back(g.cpu_ms);
        bare_cpu.push_back(b.cpu_ms);
        game_ms.push_back(g.startup_ms);
        bare_ms.push_back(b.startup_ms);
        game_kb.push_back(g.vmhwm_kb);
        bare_kb.push_back(b.vmhwm_kb);
        std::printf("  round %2d: start-up game %6.1f ms (cpu %5.1f)  bare %6.1f ms (cpu %5.1f)  "
                    "ratio %.3f   peak game %6ld kB  bare %6ld kB\n",
                    r + 1, g.startup_ms, g.cpu_ms, b.startup_ms, b.cpu_ms, ratio.back(), g.vmhwm_kb,
                    b.vmhwm_kb);
        std::fflush(stdout);
    }
    const double gm = median(game_ms), bm = median(bare_ms);
    const long gk = median(game_kb), bk = median(bare_kb);
    std::printf("start-up, medians of %d runs each: game %.1f ms, bare %.1f ms, ratio of medians "
                "%.3f; processor time game %.1f ms, bare %.1f ms\n",
                rounds, gm, bm, gm / bm, median(game_cpu), median(bare_cpu));
    // The quickest run of each is the one least disturbed by the rest of the machine.
    std::printf("  quickest runs: game %.1f ms, bare %.1f ms, ratio %.3f\n",
                *std::min_element(game_ms.begin(), game_ms.end()),
                *std::min_element(bare_ms.begin(), bare_ms.end()),
                *std::min_element(game_ms.begin(), game_ms.end()) /
                    *std::min_element(bare_ms.begin(), bare_ms.end()));
    std::printf("peak resident: game %.1f MB, bare %.1f MB\n", gk / 1024.0, bk / 1024.0);
    // Each game run is set against the bare run beside it, so that a burst of load elsewhere
    // weighs on one pair and not on the figure.
    std::printf("startup_ratio %.3f\n", median(ratio));
    std::printf("rss_extra_mb %.1f\n", (gk - bk) / 1024.0);
    return 0;
}
