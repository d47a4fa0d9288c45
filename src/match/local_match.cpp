#include "match/local_match.h"

#include "core/version.h"
#include "match/computer_seat.h"

namespace {

int ticks_stepped(const MatchState &s) {
    return MATCH_TICKS - s.ticks_left;
}

// Here a pause stands the match still: nothing is stepped until a player goes on, and Escape
// still leaves. True while the tick is taken by the pause.
bool stands_paused(bool &paused, const TickAsks &asks, DriverTick &out) {
    if (paused) {
        if (asks.go_on) {
            paused = false;
            out.resumed = true;
        } else if (asks.leave_held()) {
            out.end = MatchEnd::Left;
        }
    } else if (asks.pause) {
        paused = true;
    }
    out.paused = paused;
    return paused || out.resumed;
}

// Steps the tick with these controls held: the clock running out ends the match, and Escape
// held after the tick leaves it.
void step_with(MatchState &match, const PlayerControls held[PLAYER_COUNT], const TickAsks &asks,
               DriverTick &out) {
    out.events = step_match(match, held);
    if (out.events.time_up)
        out.end = MatchEnd::TimeUp;
    else if (asks.leave_held())
        out.end = MatchEnd::Left;
}

} // namespace

void LocalMatch::begin(MatchState &match) {
    paused_ = false;
    const MatchLayout layout = deal_layout();
    match = start_match(layout);
    record_.game_version = game_version();
    record_.layout = layout;
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        record_.played_by[p] = computer_level(p);
        record_.controls[p].clear();
        // Room for the whole match now, so that a tick never waits on memory.
        record_.controls[p].reserve(MATCH_TICKS);
    }
}

DriverTick LocalMatch::tick(MatchState &match, const TickAsks &asks) {
    DriverTick out;
    // Ticks still pending after time-up (a stall) read nothing.
    if (match.match_over || stands_paused(paused_, asks, out))
        return out;
    // Each player's controls are read once, so the whole tick sees one state of them, whoever
    // holds them; the tick that runs the clock out reads none.
    PlayerControls held[PLAYER_COUNT] = {};
    if (!clock_runs_out(match))
        for (int p = 0; p < PLAYER_COUNT; ++p)
            held[p] = asks.controls(p);
    record_tick(record_, held);
    step_with(match, held, asks, out);
    return out;
}

ComputerLevel LocalMatch::played_by(int p) const {
    return computer_level(p);
}

const Replay &LocalMatch::record(const MatchState &match) {
    keep(match, record_);
    return record_;
}

MatchDriver::Keep LocalMatch::keep(const MatchState &match, Replay &out) const {
    if (&out != &record_)
        out = record_;
    for (int p = 0; p < PLAYER_COUNT; ++p)
        out.final_score[p] = match.score[p];
    out.final_hash = match_hash(match);
    return Keep::Replay;
}

void ReplayMatch::begin(MatchState &match) {
    paused_ = false;
    match = start_match(replay_->layout);
}

DriverTick ReplayMatch::tick(MatchState &match, const TickAsks &asks) {
    DriverTick out;
    if (match.match_over || stands_paused(paused_, asks, out))
        return out;
    const int t = ticks_stepped(match);
    // A replay of a match that was left before time-up ends where it was left.
    if (t >= replay_->ticks()) {
        out.end = MatchEnd::Left;
        return out;
    }
    const PlayerControls held[PLAYER_COUNT] = {replay_->controls[0][t], replay_->controls[1][t]};
    step_with(match, held, asks, out);
    return out;
}

ComputerLevel ReplayMatch::played_by(int p) const {
    return replay_->played_by[p];
}
