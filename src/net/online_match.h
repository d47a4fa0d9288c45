// One match between two machines, as one value: the match itself, the states saved for rollback,
// the rollback session that steps it, who plays each side and the layout the host dealt. It has
// no screen and no socket: it is given this machine's frames and the other machine's messages,
// hands what the other must hear to a send function, and is stepped once a tick. The game, the
// simulator of two machines and the sync test of the session all drive this same value, so that
// what the soak proves is what the players run.
#pragma once

#include "match/match.h"
#include "match/replay.h"
#include "match/sync_test.h"
#include "net/protocol.h"
#include "net/session.h"

#include <cstdint>
#include <string>
#include <vector>

// What one step of the online match did, and what the ticks it stepped did that the screen shows
// or plays.
struct OnlineStep {
    SessionStep what = SessionStep::Waiting;
    // The time-up of a tick stepped for the first time (its sound plays once, whatever rollbacks
    // step it again), and the blasts of ticks that came into the match in this step, reported
    // once each even when only a rollback brought the other player's blast in.
    TickEvents events;
};

// The host's Start of match number `match`: the layout it dealt, what plays each side and the
// input delay, as the host sends it and both machines make their OnlineMatch from it.
NetMessage start_message(uint32_t match, const MatchLayout &layout,
                         const uint8_t kinds[PLAYER_COUNT], int input_delay);

class OnlineMatch {
  public:
    // The match the host's Start deals, this machine playing side `local` (0 hosts, 1 joined),
    // what the other must hear going to send(send_user, message). A Start whose layout no deal
    // gives leaves the match unplayable: ok() is false and error() says why. A test may step the
    // match with a stand-in for the rules, as the sync test does.
    OnlineMatch(const NetMessage &start, int local, SessionSend send, void *send_user,
                MatchStepper step = step_match);
    // The session calls back into this value, so it stays where it was made.
    OnlineMatch(const OnlineMatch &) = delete;
    OnlineMatch &operator=(const OnlineMatch &) = delete;

    bool ok() const { return ok_; }
    const std::string &error() const { return error_; }
    int local() const { return session_.config.local; }
    uint32_t number() const { return session_.config.match; }
    ComputerLevel played_by(int p) const { return sides_[p]; }
    // The match as it stands after the ticks stepped (guesses of the other's frames included).
    const MatchState &state() const { return state_; }
    const Session &session() const { return session_; }

    // This machine's frame for the next tick is wanted now: asked once per tick of the match, so
    // that a computer deciding it counts the ticks it sees.
    bool wants_local_frame() const;
    void add_local_frame(const NetFrame &f);
    // A message of the other machine's: Frames, Hash and Resume of this match are taken; true when
    // it was one of this match (the other machine is heard playing it).
    bool receive(const NetMessage &m);
    // Steps what may be stepped (rolling back first where a real frame belied a guess) and sends
    // this machine's frames the other does not hold yet; once a tick, stepped or not.
    OnlineStep step();
    // This machine's player goes on after a pause.
    void resume();
    // Sends our frames again, for a match over that the other machine may not have whole yet.
    void send_frames();

    // Ended, every frame up to the end known from both, and both hashes of the end alike.
    bool finished() const;
    bool disagreed() const { return session_.disagree; }
    bool owes_frames() const;

    // The replay of the finished match: the same file on both machines.
    Replay replay() const;
    // The replay of a match the two machines disagree on, for a bug report: the controls up to
    // the first tick count whose hashes differ, the scores those controls give offline, and the
    // hash this machine came to there, so that --check of each machine's file tells whose game
    // stepped the same controls to another state than it came to live.
    Replay disagreement() const;

  private:
    Replay controls_up_to(int ticks) const;

    static void save(void *self, int slot);
    static void load(void *self, int slot);
    static void advance(void *self, const NetFrame frames[2], bool first);
    static uint64_t hash(void *self);

    bool ok_ = false;
    std::string error_;
    MatchStepper step_;
    Session session_;
    MatchLayout layout_;
    ComputerLevel sides_[PLAYER_COUNT] = {ComputerLevel::Off, ComputerLevel::Off};
    MatchState state_;
    MatchState slots_[SESSION_SLOTS];
    // Per tick: its blasts have been reported, so that a rollback that steps it again does not
    // report them twice.
    std::vector<bool> blasts_told_;
    // What the ticks stepped in the step under way did.
    TickEvents stepping_;
};
