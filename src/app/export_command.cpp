/*
 * Prepares Allegro, a memory bitmap and the assets, then hands the replay to the exporter. The
 * exporter gets one callback for progress and another, stop_signalled, for a requested stop.
 * Messages go to standard error; a failure returns 1, a written file 0.
 */
#include "app/export_command.h"

#include "app/export_progress.h"
#include "audio/audio.h"
#include "match/replay_export.h"
#include "shell/game.h"
#include "shell/signals.h"

#include <allegro.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int run_export(const Settings &settings, const Replay &replay) {
    hold_stop_signals();
    // No display and no card: the match is drawn into memory and its sound mixed there.
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        std::fprintf(stderr, "pellmarsh: cannot start the graphics library: %s\n", allegro_error);
        return 1;
    }
    catch_stop_signals();
    // The depth must be set before create_bitmap, which makes bitmaps of the current colour depth.
    set_color_depth(COLOR_DEPTH);
    make_colours();
    back_buffer = create_bitmap(FIELD_W, FIELD_H);
    load_assets(nullptr, DIGI_NONE);
    release_stop_signals();

    // Taken after the assets load, so the reported time covers the export alone.
    const auto started = std::chrono::steady_clock::now();
    ProgressLine line(stderr);
    std::string error;
    const bool written = export_replay(
        replay, settings.export_file, settings.scale,
        [&line](int done, int total) { line.show(done, total); }, stop_signalled, error);
    // Cleared first, so that whichever message follows starts on an empty line.
    line.erase();
    // Interrupted: the unfinished file is already gone; the process ends by the signal.
    end_if_stop_signalled();
    if (!written) {
        std::fprintf(stderr, "pellmarsh: %s\n", error.c_str());
        return 1;
    }
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The cast keeps the fraction of a second that integer division would drop.
    std::fprintf(stderr, "pellmarsh: wrote %s, %.1f s of video at %dx%d, in %.1f s\n",
                 settings.export_file.c_str(),
                 static_cast<double>(export_frames(replay)) / TICK_RATE, FIELD_W * settings.scale,
                 FIELD_H * settings.scale, took);
    return 0;
}
