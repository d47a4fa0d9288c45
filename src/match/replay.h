// A match kept as what it needs to be played again: its first tick's layout, the controls both
// players held at every tick, who played each side, and the final scores and state hash it came
// to. Stepping the layout's first tick with those controls gives the same match on any build.
//
// The file, all numbers little-endian:
//   8 bytes   "PELLRPLY"
//   2 bytes   format version (REPLAY_FORMAT)
//   1 byte    length n of the game's version, 1 to 31; then n bytes of it, printable ASCII
//   2 bytes   who played player 1 and player 2: 0 a person, 1 to 3 the computer (easy, normal,
//             hard)
//   88 bytes  the layout, 44 numbers of 2 bytes: goal 1's x and y, goal 2's, then each ball's x
//             and y, each as dealt (its distance from the lowest place it can be dealt at)
//   2 bytes   ticks stepped, 0 to MATCH_TICKS: all of them for a match that ran to time-up,
//             fewer for one left before
//   2 bytes a tick: player 1's controls, then player 2's, one bit each from the lowest: up,
//             down, left, right, blast, let go; the two high bits are 0
//   2 bytes   the final scores, player 1's and player 2's, 0 to BALL_COUNT
//   8 bytes   the final state's match_hash
// and nothing after. The largest file is 2,844 bytes.
#pragma once

#include "match/match.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int REPLAY_FORMAT = 1;
constexpr size_t REPLAY_MAX_BYTES = 2844;

struct Replay {
    std::string game_version;
    ComputerLevel played_by[PLAYER_COUNT] = {ComputerLevel::Off, ComputerLevel::Off};
    MatchLayout layout;
    // Controls of each tick stepped, both players'.
    std::vector<PlayerControls> controls[PLAYER_COUNT];
    int final_score[PLAYER_COUNT] = {};
    uint64_t final_hash = 0;

    int ticks() const { return static_cast<int>(controls[0].size()); }
};

// The first tick's layout as the replay file and the online Start message carry it: each of the
// 44 numbers as dealt, in 2 bytes.
constexpr size_t LAYOUT_BYTES = 88;
void encode_layout(const MatchLayout &l, uint8_t out[LAYOUT_BYTES]);
// False, with which number is out of what a deal gives, for bytes no deal makes.
bool decode_layout(const uint8_t *in, MatchLayout &l, std::string &error);

// Appends the controls of one tick, in room reserved beforehand for a whole match; a record
// never grows past MATCH_TICKS.
void record_tick(Replay &r, const PlayerControls held[PLAYER_COUNT]);

std::vector<uint8_t> encode_replay(const Replay &r);
// False, with what is wrong in `error` (one line, no file name), for anything that is not a
// whole replay this game can read. Reads nothing outside [data, data + size).
bool decode_replay(const uint8_t *data, size_t size, Replay &r, std::string &error);

// The match a replay gives when stepped through, from its first tick to its last.
struct ReplayOutcome {
    MatchState final_state;
    uint64_t final_hash = 0;
};
ReplayOutcome replay_outcome(const Replay &r);

// Replays r with no display and no sound, and rolls every tick back 1 to 8 ticks and steps it
// forward again on the way. `line` gets the final scores and hash and whether they are what r
// recorded (or, after a rollback that came out otherwise, where); true when all came out as
// recorded.
bool check_replay(const Replay &r, std::string &line);
