// Passes per second of the live match in the game's own screen loop, against a bare loop that
// only stretches a 320x240 bitmap onto the same display, to the same picture: the whole 640x480
// display, or the 4x picture in the middle of a 1920x1080 desktop. The two take turns in short
// windows, in the order ABBA, so that slow drift in whatever else the machine is doing falls on
// both.
//
// Two rates come out of every window: the plain count of passes over the time, and the pace
// of the median pass. On a shared machine the first also counts the moments when another
// process held the processor; the second leaves them out, which is why the ratio is taken
// from it, the other printed beside it.
#include "live_match.h"
#include "probe.h"

#include "audio/audio.h"
#include "shell/display.h"
#include "shell/game.h"
#include "shell/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

struct Window {
    double passes_per_second;
    double median_pace; // passes per second at the median pass's duration
};

static Window summarise(const std::vector<Clock::time_point> &starts, long passes) {
    std::vector<double> durations;
    for (size_t i = 1; i < starts.size(); ++i)
        durations.push_back(std::chrono::duration<double>(starts[i] - starts[i - 1]).count());
    const double elapsed = std::chrono::duration<double>(starts.back() - starts.front()).count();
    return {passes / elapsed, 1.0 / median(durations)};
}

// Like run_screen with nothing but the copy: the clock is read once per pass, as the live
// match's is_done reads it.
static Window bare_window(BITMAP *source, double seconds, std::vector<Clock::time_point> &starts) {
    starts.clear();
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(seconds));
    const Picture picture = fit_picture(screen->w, screen->h);
    long passes = 0;
    for (;;) {
        const Clock::time_point now = Clock::now();
        starts.push_back(now);
        if (now >= deadline)
            break;
        stretch_blit(source, screen, 0, 0, FIELD_W, FIELD_H, picture.x, picture.y,
                     FIELD_W * picture.scale, FIELD_H * picture.scale);
        ++passes;
    }
    return summarise(starts, passes);
}

static Window game_window(double seconds, std::vector<Clock::time_point> &starts) {
    starts.clear();
    const long passes = run_live_match(seconds, &starts);
    return summarise(starts, passes);
}

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 40;
    const double window = argc > 2 ? std::atof(argv[2]) : 0.3;

    init_program();
    BITMAP *source = create_bitmap(FIELD_W, FIELD_H);
    clear_to_color(source, makecol(0, 0, 0));
    // The match plays under its own music, as it does after the menu's Start.
    play_music(MUS_STORY);

    // Room for far more passes than a window can hold, so that recording never allocates.
    std::vector<Clock::time_point> starts;
    starts.reserve(static_cast<size_t>(window * 100000) + 16);

    bare_window(source, window, starts);
    game_window(window, starts);

    std::vector<double> bare_rate, game_rate, rate_ratio, bare_pace, game_pace, pace_ratio;
    for (int r = 0; r < rounds; ++r) {
        Window b, g;
        if (r % 4 == 0 || r % 4 == 3) {
            b = bare_window(source, window, starts);
            g = game_window(window, starts);
        } else {
            g = game_window(window, starts);
            b = bare_window(source, window, starts);
        }
        bare_rate.push_back(b.passes_per_second);
        game_rate.push_back(g.passes_per_second);
        rate_ratio.push_back(g.passes_per_second / b.passes_per_second);
        bare_pace.push_back(b.median_pace);
        game_pace.push_back(g.median_pace);
        pace_ratio.push_back(g.median_pace / b.median_pace);
        std::printf("  round %2d: passes/s bare %6.0f match %6.0f (%.3f)   median pass pace bare "
                    "%6.0f match %6.0f (%.3f)\n",
                    r + 1, b.passes_per_second, g.passes_per_second, rate_ratio.back(),
                    b.median_pace, g.median_pace, pace_ratio.back());
        std::fflush(stdout);
    }
    const Picture picture = fit_picture(screen->w, screen->h);
    std::printf("frame rate on a %dx%d display, the picture at %dx, medians of %d rounds of %.2f s "
                "each way:\n",
                screen->w, screen->h, picture.scale, rounds, window);
    std::printf("  passes/s:          match %.0f, bare %.0f, ratio %.3f\n", median(game_rate),
                median(bare_rate), median(rate_ratio));
    std::printf("  median pass pace:  match %.0f, bare %.0f, ratio %.3f\n", median(game_pace),
                median(bare_pace), median(pace_ratio));
    std::printf("frame_rate_ratio %.3f\n", median(pace_ratio));
    return 0;
}
END_OF_MAIN()
