// The one match loop: whatever the controls come from, the screen reads this machine's keys once
// a tick (pause, going on, Escape, the players' controls masked after a pause), lets its driver
// step the match, plays the time-up and keeps what the driver says is to be kept.
#include "match/match_screen.h"

#include "audio/audio.h"
#include "match/local_match.h"
#include "match/replay_files.h"
#include "shell/controls.h"
#include "shell/focus.h"
#include "shell/game.h"

MatchState match;

namespace {

LocalMatch local_match;
ReplayMatch replay_match;
MatchDriver *driver = &local_match;

bool paused = false;
// The match can go on no further; the driver's last words stay up this many more ticks.
constexpr int LAST_WORDS_TICKS = 3 * TICK_RATE;
bool broken = false;
int last_words_ticks = 0;

HeldOver held_over[PLAYER_COUNT];
BlastRings blast_rings;
// A pause key held as the match opens, or still held from the press that paused, must be let
// go before it acts again; so must the key that went on.
bool pause_latch = false;
bool go_on_latch = false;

bool leave_held() {
    esc_was_down = leave_match_held();
    return esc_was_down;
}

bool leave_pressed() {
    return pressed_afresh(esc_was_down, leave_match_held());
}

PlayerControls masked_controls(int p) {
    PlayerControls c = read_player_controls(p);
    mask_held_over(c, held_over[p]);
    return c;
}

TickAsks read_asks() {
    TickAsks asks;
    if (paused) {
        asks.go_on = pressed_afresh(go_on_latch, go_on_held());
        pause_latch = true;
    } else {
        asks.pause = pressed_afresh(pause_latch, pause_held()) || !window_has_focus();
        go_on_latch = true;
    }
    asks.leave_held = leave_held;
    asks.leave_pressed = leave_pressed;
    asks.controls = masked_controls;
    return asks;
}

} // namespace

void drive_match(MatchDriver *d) {
    driver = d ? d : &local_match;
}

void watch_replay(const Replay *r) {
    replay_match.watch(r);
    drive_match(r ? &replay_match : nullptr);
}

const Replay *watched_replay() {
    return driver == &replay_match ? replay_match.watched() : nullptr;
}

const Replay &played_match_record() {
    return local_match.record(match);
}

ComputerLevel side_played_by(int p) {
    return driver->played_by(p);
}

void keep_shown_match() {
    Replay kept;
    switch (driver->keep(match, kept)) {
    case MatchDriver::Keep::Replay:
        keep_replay(kept);
        break;
    case MatchDriver::Keep::Disagreement:
        keep_disagreement(kept);
        break;
    case MatchDriver::Keep::Nothing:
        break;
    }
}

void match_enter() {
    quit_requested = false;
    match_over = false;
    paused = false;
    broken = false;
    last_words_ticks = 0;
    pause_latch = true;
    blast_rings = BlastRings{};
    for (HeldOver &over : held_over)
        over = {};
    driver->begin(match);
}

bool match_is_done() {
    return quit_requested || match_over || (broken && last_words_ticks == 0);
}

bool match_paused() {
    return paused && !broken;
}

std::string match_centre_line() {
    return driver->centre_line();
}

std::string match_foot_line() {
    return broken || paused ? std::string() : driver->foot_line();
}

const BlastRings &match_blast_rings() {
    return blast_rings;
}

bool match_shows_field() {
    return driver->shows_field();
}

void play_tick_sounds(const TickEvents &events) {
    if (events.time_up)
        play_sound(SND_BIG_BANG, 400);
}

void match_update() {
    if (broken) {
        if (last_words_ticks > 0)
            --last_words_ticks;
        return;
    }
    if (match_over)
        return;
    const DriverTick t = driver->tick(match, read_asks());
    if (t.resumed)
        for (HeldOver &over : held_over)
            over = {true, true};
    paused = t.paused;
    if (!paused)
        note_blasts(blast_rings, t.events, match);
    play_tick_sounds(t.events);
    switch (t.end) {
    case MatchEnd::TimeUp:
        match_over = true;
        break;
    case MatchEnd::Left:
        quit_requested = true;
        break;
    case MatchEnd::Broken:
        broken = true;
        last_words_ticks = driver->centre_line().empty() ? 0 : LAST_WORDS_TICKS;
        break;
    case MatchEnd::None:
        break;
    }
}

const Screen match_screen = {match_enter, match_is_done, match_update, match_draw};
