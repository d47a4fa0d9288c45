// Rollback between two machines. Each steps the match at once with its own player's frame and a
// guess of the other's (whatever the other last held), keeping every tick's state; when the
// other's real frames arrive and differ from the guess, it loads the state of the first wrong
// tick and steps forward again to where it stood. It guesses at most SESSION_MAX_GUESS ticks
// ahead of the other's frames and waits beyond that. The machine that runs ahead of the other
// lets a tick go by now and then, so that neither is always the one that waits.
//
// The session knows nothing of the rules: the game gives it its three operations (save a tick's
// state, load it, step one tick) and a hash, and it talks to the other machine by handing
// messages to a send function, so that the transport can change without touching either.
#pragma once

#include "net/protocol.h"
#include "shell/options.h"

#include <cstdint>
#include <optional>
#include <vector>

// Ticks stepped on a guess at most: about 178 ms at 45 ticks a second.
constexpr int SESSION_MAX_GUESS = 8;
// Ticks a player's controls may be held back before they count, to spare rollbacks: as many as
// --delay allows.
constexpr int SESSION_MAX_DELAY = INPUT_DELAY_MAX;
// States kept: one for every tick a rollback may go back, with room to spare.
constexpr int SESSION_SLOTS = 16;

struct SessionGame {
    void *user = nullptr;
    // Keeps the current state in slot 0 .. SESSION_SLOTS - 1, or makes it current again.
    void (*save)(void *user, int slot) = nullptr;
    void (*load)(void *user, int slot) = nullptr;
    // Steps one tick with both players' frames; `first` is false when the tick is stepped again
    // after a rollback, whose sounds have already played.
    void (*advance)(void *user, const NetFrame frames[2], bool first) = nullptr;
    uint64_t (*hash)(void *user) = nullptr;
};

using SessionSend = void (*)(void *user, const NetMessage &m);

struct SessionConfig {
    // The side this machine plays: 0 hosts, 1 joined.
    int local = 0;
    int input_delay = 0;
    // The ticks a match lasts when nobody leaves it.
    int match_ticks = 0;
    // Which match of the connection this is; messages of another are ignored.
    uint32_t match = 0;
    // Ticks between two hashes the machines compare.
    int hash_every = 45;
};

// What came of asking to step a tick.
enum class SessionStep {
    Stepped,
    // Too far ahead of the other's frames: waiting for them.
    Waiting,
    // Letting a tick go by, to keep time with the other machine.
    Slowing,
    // Standing before a tick that either player paused.
    Paused,
    // The match has ended (time up, or left); waiting for the other's last frames, or done.
    Ended,
    // The two machines came to different states.
    Disagree,
};

struct Session {
    SessionConfig config;
    SessionGame game;
    SessionSend send = nullptr;
    void *send_user = nullptr;

    // frames[p][t]: player p's frame for tick t, known for t < known[p].
    std::vector<NetFrame> frames[2];
    int known[2] = {0, 0};
    // The other's frame each stepped tick was stepped with, guessed or known.
    std::vector<NetFrame> used;
    // Ticks stepped into the current state.
    int stepped = 0;
    // The first tick whose guess the real frame proved wrong, or -1.
    int wrong_from = -1;
    // Our frames the other side holds.
    int acked = 0;
    // The tick count the match ends at: its length, or the first tick a player left before.
    int end = 0;
    // Per tick: a pause before it was lifted with Resume.
    std::vector<bool> resumed;
    // Hashes after tick counts that are multiples of hash_every (and after the end): ours and
    // the other's, once known; the hash of the state saved in each slot, where that is one of
    // those counts; and the count up to which ours are taken.
    std::vector<std::optional<uint64_t>> own_hash;
    uint64_t slot_hash[SESSION_SLOTS] = {};
    int hashed = 0;
    std::vector<std::optional<uint64_t>> their_hash;
    bool disagree = false;
    int disagree_tick = 0;

    // Keeping time: the other's tick and what it believes of its lead, from its last Frames,
    // and our lead as measured at each of the last of them.
    int their_tick = 0;
    std::vector<int> lead_samples;
    int last_slowed = 0;

    // Figures for the benchmarks and the tests.
    int ticks_waited = 0;
    int ticks_slowed = 0;
    int rollbacks = 0;
    int deepest_rollback = 0;
    int frames_dropped = 0;
};

void session_start(Session &s, const SessionConfig &config, const SessionGame &game,
                   SessionSend send, void *send_user);

// This machine's player's frame for the next tick it has none for (the tick about to be
// stepped, plus the input delay). Ignored while it has one already for that tick (after a
// rollback to a pause) or the match has ended.
void session_add_local(Session &s, const NetFrame &frame);

// A message from the other machine: Frames, Hash and Resume of this match are used; anything
// of another match, or a frame outside the ticks the session can use, is dropped and counted.
void session_receive(Session &s, const NetMessage &m);

// Steps the next tick if it may, first stepping again from the first wrong guess if a real frame
// proved one wrong. What it did, or why not.
SessionStep session_advance(Session &s);

// Sends our frames the other side does not yet hold; once a tick, stepped or not.
void session_send(Session &s);

// Either player goes on after a pause: the local one (which tells the other), or the other
// (through its Resume, which session_receive takes).
void session_resume(Session &s);

// True once the match has ended and every frame up to its end is known from both sides: the
// replay is the same on both machines.
bool session_confirmed(const Session &s);

// True once the match is confirmed and the other machine's hash of its end has come and is ours:
// only then is it over. A disagreement in its last ticks, after the last regular hash, shows
// nowhere else.
bool session_finished(const Session &s);

// Whether the other machine may still lack some of our frames up to the end, so that they must
// go on being sent after the match: not once its hash of the end has come, which it takes only
// when it holds them all.
bool session_owes_frames(const Session &s);

// The tick count the match stood at when it ended, and both players' frames up to it.
int session_end(const Session &s);
