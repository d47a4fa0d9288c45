/*
 * Redraws one terminal line in place, remembering whether it is shown so that erasing twice writes
 * nothing.
 */
#include "app/export_progress.h"

#include <unistd.h>

namespace {

// Often enough to be seen moving, seldom enough to cost nothing.
constexpr auto REFRESH = std::chrono::milliseconds(250);

} // namespace

ProgressLine::ProgressLine(std::FILE *stream)
    : out(stream), terminal(isatty(fileno(stream))), started(std::chrono::steady_clock::now()),
      last(started) {}

void ProgressLine::show(int done, int total) {
    const auto now = std::chrono::steady_clock::now();
    if (!terminal || now - last < REFRESH || done <= 0 || total <= 0)
        return;
    last = now;
    const double elapsed = std::chrono::duration<double>(now - started).count();
    // Assumes a steady pace: 25 of 100 done in 10 s gives 10 * 75 / 25 = 30 s left.
    const double left = elapsed * (total - done) / done;
    // The escape clears what a longer earlier line left behind.
    std::fprintf(out, "\rexporting: %3d%%, %.0f s left \033[K", 100 * done / total, left + 0.5);
    std::fflush(out);
    shown = true;
}

void ProgressLine::erase() {
    if (!shown)
        return;
    std::fputs("\r\033[K", out);
    std::fflush(out);
    shown = false;
}
