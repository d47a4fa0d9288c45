// The match on the screen: dealt and played with the players' controls and recorded, or a replay
// watched. The rules step the match; the screen reads the controls, plays the time-up sound and
// handles Escape around them.
#include "match/match_screen.h"

#include "audio/audio.h"
#include "core/version.h"
#include "match/computer_seat.h"
#include "shell/controls.h"
#include "shell/focus.h"
#include "shell/game.h"

MatchState match;

namespace {

const Replay *watched = nullptr;
const ComputerLevel *shown_sides = nullptr;
Replay record;

bool paused = false;
HeldOver held_over[PLAYER_COUNT];
// A pause key held as the match opens, or still held from the press that paused, must be let
// go before it acts again.
bool pause_latch = false;
bool go_on_latch = false;

int ticks_stepped(const MatchState &s) {
    return MATCH_TICKS - s.ticks_left;
}

void read_escape() {
    if (leave_match_held()) {
        esc_was_down = true;
        quit_requested = true;
    } else {
        esc_was_down = false;
    }
}

void start_record(const MatchLayout &layout) {
    record.game_version = game_version();
    record.layout = layout;
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        record.played_by[p] = computer_level(p);
        record.controls[p].clear();
        // Room for the whole match now, so that a tick never waits on memory.
        record.controls[p].reserve(MATCH_TICKS);
    }
}

} // namespace

void watch_replay(const Replay *r) {
    watched = r;
}

const Replay *watched_replay() {
    return watched;
}

const Replay &played_match_record() {
    for (int p = 0; p < PLAYER_COUNT; ++p)
        record.final_score[p] = match.score[p];
    record.final_hash = match_hash(match);
    return record;
}

ComputerLevel side_played_by(int p) {
    if (watched)
        return watched->played_by[p];
    return shown_sides ? shown_sides[p] : computer_level(p);
}

void show_sides(const ComputerLevel *sides) {
    shown_sides = sides;
}

void match_enter() {
    quit_requested = false;
    match_over = false;
    paused = false;
    pause_latch = true;
    for (HeldOver &over : held_over)
        over = {};
    if (watched) {
        match = start_match(watched->layout);
        return;
    }
    const MatchLayout layout = deal_layout();
    match = start_match(layout);
    start_record(layout);
}

bool match_is_done() {
    return quit_requested || match_over;
}

bool match_paused() {
    return paused;
}

void match_update() {
    // Ticks still pending after time-up (a stall) must not quit or read anything.
    if (match.match_over)
        return;
    // Paused, the match stands at the tick it reached: nothing is read but the keys that go on
    // or leave, and nothing is stepped.
    if (paused) {
        if (pressed_afresh(go_on_latch, go_on_held())) {
            paused = false;
            for (HeldOver &over : held_over)
                over = {true, true};
        } else {
            read_escape();
        }
        pause_latch = true;
        return;
    }
    const bool pause_pressed = pressed_afresh(pause_latch, pause_held());
    if (pause_pressed || !window_has_focus()) {
        paused = true;
        go_on_latch = true;
        return;
    }
    PlayerControls held[PLAYER_COUNT] = {};
    if (watched) {
        const int t = ticks_stepped(match);
        // A replay of a match that was left before time-up ends where it was left.
        if (t >= watched->ticks()) {
            quit_requested = true;
            return;
        }
        for (int p = 0; p < PLAYER_COUNT; ++p)
            held[p] = watched->controls[p][t];
    } else {
        // Each player's controls are read once, so the whole tick sees one state of them,
        // whoever holds them; the tick that runs the clock out reads none.
        if (!clock_runs_out(match))
            for (int p = 0; p < PLAYER_COUNT; ++p) {
                held[p] = read_player_controls(p);
                mask_held_over(held[p], held_over[p]);
            }
        record_tick(record, held);
    }
    const TickEvents events = step_match(match, held);
    if (events.time_up) {
        play_sound(SND_BIG_BANG, 400);
        match_over = true;
        return;
    }
    read_escape();
}

const Screen match_screen = {match_enter, match_is_done, match_update, match_draw};
