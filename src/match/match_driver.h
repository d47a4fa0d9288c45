// Where the match on the screen comes from: this machine's players and the computer, a replay,
// or the online match. The match screen reads the keys once a tick, asks its driver to step,
// plays what the tick did and draws what the driver shows; only the driver knows what a pause or
// a leave means for its match (stand still here, or both machines at the same tick online).
#pragma once

#include "match/match.h"
#include "match/replay.h"

#include <string>

// What this machine's people asked for in a tick, as the match screen read it: each press once,
// by the latch rule.
struct TickAsks {
    // A pause key pressed afresh, or the window without the focus (read while not paused).
    bool pause = false;
    // A key that goes on pressed afresh (read while paused).
    bool go_on = false;
    // Escape or a pad's leave button: held now, or pressed afresh. Either read moves the Escape
    // latch to the key as it is, so a driver reads one only in the ticks it acts on.
    bool (*leave_held)() = nullptr;
    bool (*leave_pressed)() = nullptr;
    // This machine's player p's controls in this tick, masked after a pause until the keys that
    // went on are let go; asked at most once per player and tick.
    PlayerControls (*controls)(int p) = nullptr;
};

// How a match on the screen ended.
enum class MatchEnd {
    None,
    TimeUp,
    // Left with Escape (or a replay of a match left before time-up ran out).
    Left,
    // The match cannot go on; the driver's centre line says why, for a few seconds.
    Broken,
};

struct DriverTick {
    // What the ticks stepped did: the screen plays the time-up and shows the blasts.
    TickEvents events;
    bool paused = false;
    // The match went on from a pause in this tick: the keys that went on are held over.
    bool resumed = false;
    MatchEnd end = MatchEnd::None;
};

class MatchDriver {
  public:
    virtual ~MatchDriver() = default;
    // A new match on the screen: `match` is set to its first tick.
    virtual void begin(MatchState &match) = 0;
    // One tick of the screen, which leaves `match` as it now stands.
    virtual DriverTick tick(MatchState &match, const TickAsks &asks) = 0;
    // Who plays side p, for the scoreboard's labels.
    virtual ComputerLevel played_by(int p) const = 0;
    // Whether the field is shown yet (an online joiner waits for the host's first tick).
    virtual bool shows_field() const { return true; }
    // A line in the middle of the screen (the match's last words), and one at its foot (the other
    // machine is waiting), each "" for none.
    virtual std::string centre_line() const { return ""; }
    virtual std::string foot_line() const { return ""; }
    // What is to be kept of the match, standing at `match`, once it is over: its replay, the
    // record of a disagreement, or nothing (a replay watched, an online match that did not end).
    enum class Keep { Nothing, Replay, Disagreement };
    virtual Keep keep(const MatchState &match, Replay &out) const = 0;
};
