// Two machines of an online match in one process, joined by a simulated link: each steps its
// own copy of the match through a rollback session, the computer playing its player from what
// that machine shows, while the link holds messages back, drops, doubles and reorders them from
// a seeded generator. For tests and benchmarks of rollback, where no network is to be had.
#pragma once

#include "match/match.h"
#include "net/session.h"

#include <cstdint>
#include <string>
#include <vector>

struct LinkConditions {
    // Round trip in milliseconds, and each way's delay varying by up to ± jitter.
    double round_trip_ms = 0;
    double jitter_ms = 0;
    // Chances, from 0 to 1, that an unreliable datagram is lost, doubled, or held back behind
    // the next. A lost reliable message arrives a round trip late, as a resend would.
    double loss = 0;
    double duplicate = 0;
    double reorder = 0;
};

struct SimMatch {
    unsigned seed = 1;
    LinkConditions link;
    int input_delay = 0;
    ComputerLevel levels[PLAYER_COUNT] = {ComputerLevel::Hard, ComputerLevel::Normal};
    // The joiner starts this long after the host (the Start message on its way).
    double start_gap_ms = -1;
    // Both players leave before this tick (0: nobody leaves), the host pausing before that one for
    // a while (0: no pause).
    int host_leaves_at = 0;
    int host_pauses_at = 0;
    double pause_ms = 0;
    // Checks the match's replay as --replay --check does, stepping every tick again from 1 to 8
    // ticks back, rather than only replaying it to its end: several times the cost of a match.
    bool check_replay_fully = false;
};

struct SimSide {
    uint64_t final_hash = 0;
    int final_score[PLAYER_COUNT] = {};
    int end = 0;
    // The end confirmed and both machines' hashes of it alike.
    bool finished = false;
    bool disagreed = false;
    int ticks_waited = 0;
    int ticks_slowed = 0;
    int rollbacks = 0;
    int deepest_rollback = 0;
    int time_up_sounds = 0;
    // Bytes of the messages this side sent, and how many it sent.
    uint64_t bytes_sent = 0;
    uint64_t messages_sent = 0;
    // The ticks this side stepped when the other stepped each of its own, for keeping time.
    int widest_gap = 0;
};

struct SimOutcome {
    SimSide side[PLAYER_COUNT];
    // Both players' frames of the host's session, up to the end, and the layout dealt.
    MatchLayout layout;
    std::vector<PlayerControls> controls[PLAYER_COUNT];
    // The state those controls give stepped offline from the layout.
    uint64_t offline_hash = 0;
    // The match kept as the host keeps its replay, read back from the file's bytes and replayed:
    // whether it came out as recorded, and a line that says what it came to.
    bool replay_as_recorded = false;
    std::string replay_line;
    double seconds = 0;
};

// Plays one match to its end (or until a bound of simulated time well past it).
SimOutcome simulate_match(const SimMatch &m);

// A stretch of a match between two machines in this process over ENet itself, on 127.0.0.1, in
// real time: what the link really carries, ENet's own headers counted.
struct EnetFigures {
    double host_bytes_per_second = 0;
    double joiner_bytes_per_second = 0;
    int ticks = 0;
    bool connected = false;
};
EnetFigures measure_over_enet(double seconds);
