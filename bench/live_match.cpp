#include "live_match.h"

#include "match/match_screen.h"
#include "shell/game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Each side of a player's square takes this many ticks; four sides bring it back where it began.
constexpr long SIDE_TICKS = 20;
constexpr long BLAST_PERIOD = 15;
constexpr long DROP_PERIOD = 40;
constexpr long DROP_HELD = 4;

void script_keys(long tick) {
    const long side = (tick / SIDE_TICKS) % 4;
    // Player 2 walks its square the other way round, so the two cross and meet.
    const int p1_dir[4] = {KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_UP};
    const int p2_dir[4] = {KEY_A, KEY_W, KEY_D, KEY_S};
    for (int k : p1_dir)
        key[k] = 0;
    for (int k : p2_dir)
        key[k] = 0;
    key[p1_dir[side]] = 1;
    key[p2_dir[side]] = 1;
    // A blast key goes down for one tick and up again, so each press fires while blasts last.
    key[KEY_M] = (tick % BLAST_PERIOD) == 5;
    key[KEY_U] = (tick % BLAST_PERIOD) == 12;
    key[KEY_SPACE] = (tick % DROP_PERIOD) < DROP_HELD;
    key[KEY_Y] = ((tick + DROP_PERIOD / 2) % DROP_PERIOD) < DROP_HELD;
}

static Clock::time_point deadline;
static long passes = 0;
static long script_tick = 0;
static std::vector<Clock::time_point> *pass_log = nullptr;

static void timed_enter() {
    // Ticks that piled up before this run would otherwise land in its first pass at once.
    pending_ticks.store(0);
    match_enter();
}

static bool timed_is_done() {
    const Clock::time_point now = Clock::now();
    if (pass_log)
        pass_log->push_back(now);
    return now >= deadline || match_is_done();
}

static void scripted_update() {
    script_keys(script_tick++);
    match_update();
}

static void counted_draw() {
    ++passes;
    match_draw();
}

static const Screen timed_match = {timed_enter, timed_is_done, scripted_update, counted_draw};

long run_live_match(double seconds, std::vector<Clock::time_point> *pass_starts) {
    passes = 0;
    pass_log = pass_starts;
    deadline = Clock::now() +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    run_screen(timed_match);
    return passes;
}
