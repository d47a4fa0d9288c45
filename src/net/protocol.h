// What crosses the wire between the two machines of an online match: each player's controls per
// tick and a handful of messages about the session, never positions or scores. The rules stay
// on each machine; only what a player holds travels, and a hash now and then to prove that both
// machines stepped the same match.
#pragma once

#include "core/player_controls.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The UDP port a hosting game listens on unless told otherwise, and the one to forward.
constexpr uint16_t NET_DEFAULT_PORT = 7355;
// Ticks a player's controls are held back before they count, unless the host is told otherwise.
// None: a player's own moves show at the very next frame. make bench measures what a delay would
// spare (a tick or two of the deepest rollback at 100 ms), and a rollback of eight ticks costs
// about a microsecond, so the game takes the corrections rather than the delay.
constexpr int NET_DEFAULT_DELAY = 0;
// Raised whenever a message or its meaning changes: two games of different protocols refuse.
constexpr uint16_t NET_PROTOCOL_VERSION = 1;
// Ticks numbered from 0 in a match fit in 16 bits; a tick past this is no tick of any match.
constexpr int NET_MAX_TICK = 65535;
// Frames a Frames message carries at most: every frame the other side has not yet acknowledged,
// which the session keeps below this by waiting rather than guessing further.
constexpr int NET_MAX_FRAMES = 64;
// The first tick's layout, as the replay file writes it (src/match/replay.h): opaque here.
constexpr size_t NET_LAYOUT_BYTES = 88;
// A game's version as text, as `--version` gives it.
constexpr size_t NET_VERSION_MAX = 31;

// One player's tick as it crosses the wire: the six controls, and two flags that both machines
// must act on at the very same tick: the match pauses before this tick is stepped, or ends there
// (left with Escape).
struct NetFrame {
    PlayerControls controls;
    bool pause = false;
    bool leave = false;
};

enum class NetType : uint8_t {
    // Reliable, both ways, first thing after connecting: who speaks, and what plays its side.
    Hello = 1,
    // Reliable: the connection is refused (versions differ, or the game already has two players).
    Refuse = 2,
    // Reliable, joiner to host: START was chosen on the joiner's menu.
    StartRequest = 3,
    // Reliable, host to joiner: a match begins, dealt by the host.
    Start = 4,
    // Unreliable and sequenced: the sender's frames not yet acknowledged, and what it holds of
    // the receiver's.
    Frames = 5,
    // Reliable: the hash of the sender's state after a tick whose controls it has from both.
    Hash = 6,
    // Reliable: either player goes on after a pause.
    Resume = 7,
    // Reliable: EXIT or Escape on the menu; the connection ends.
    Bye = 8,
};

enum class RefuseReason : uint8_t {
    Versions = 1,
    Full = 2,
};

// Who plays a side: a person (0) or the computer at level 1 (easy) to 3 (hard).
constexpr uint8_t NET_KIND_MAX = 3;

// One message; only the members of its type are read or written.
struct NetMessage {
    NetType type = NetType::Hello;
    // Hello and Refuse: the sender's protocol and game version. Hello: what plays its side.
    uint16_t protocol = NET_PROTOCOL_VERSION;
    std::string game_version;
    uint8_t kind = 0;
    // Refuse.
    RefuseReason reason = RefuseReason::Versions;
    // Start, Frames, Hash, Resume: which match of the session (counted by the host from 1), so
    // that a late message of the previous match is told apart.
    uint32_t match = 0;
    // Start: the first tick's layout, what plays each side, and the ticks of input delay.
    uint8_t layout[NET_LAYOUT_BYTES] = {};
    uint8_t kinds[2] = {};
    uint8_t input_delay = 0;
    // Frames: the sender's frames for ticks first_tick, first_tick + 1, ...; the number of the
    // receiver's frames the sender holds without a gap (its acknowledgement); the tick the sender
    // is about to step, and how many ticks it believes itself ahead of the receiver (negative:
    // behind), for keeping time together.
    uint16_t first_tick = 0;
    std::vector<NetFrame> frames;
    uint16_t ack = 0;
    uint16_t sender_tick = 0;
    int8_t advantage = 0;
    // Hash: the tick (a count of ticks stepped) and the state's hash after it. Resume: the tick
    // before which the match paused.
    uint16_t tick = 0;
    uint64_t hash = 0;
};

// The bytes of a message, ready for the wire.
std::vector<uint8_t> net_encode(const NetMessage &m);

// Reads one message; false, with what is wrong in `error`, for anything else: a wrong size, an
// unknown type, a value out of its range. Reads nothing outside [data, data + size).
bool net_decode(const uint8_t *data, size_t size, NetMessage &m, std::string &error);
