// The game's start-up as the player gets it, up to the intro's first frame on the display; then
// the sound files that load behind the intro and a short live match with its music, so that the
// peak memory is that of a game in play.
#include "live_match.h"

#include "audio/audio.h"
#include "screens/intro.h"
#include "shell/display.h"
#include "shell/startup.h"

#include <cstdio>
#include <sys/resource.h>

constexpr double PLAY_SECONDS = 0.3;

int main() {
    init_program();
    intro_screen.enter();
    intro_screen.draw();
    present_frame();
    const long long first_frame = steady_ns();
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);

    finish_loading();
    play_music(MUS_STORY);
    run_live_match(PLAY_SECONDS);
    std::printf("first_frame_ns %lld\ncpu_us %ld\nvmhwm_kb %ld\n", first_frame,
                cpu_microseconds(usage), peak_resident_kb());
    return 0;
}
END_OF_MAIN()
