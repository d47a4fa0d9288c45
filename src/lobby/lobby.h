// The lobby as a value: rooms, introductions and the relay, stepped by what arrives (a datagram,
// its source, the time) and by the clock alone (expiry), with no socket and no clock of its own,
// so that everything it does can be driven and checked in a test. What it sends goes into an
// outbox that the socket loop empties; what it would log goes into `log`.
#pragma once

#include "lobby/unknown_codes.h"
#include "net/lobby_protocol.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

// A room lives this long after its host's last Register.
constexpr double LOBBY_ROOM_SECONDS = 15;
// A relay ends, and its room closes, once either side has been quiet this long.
constexpr double LOBBY_RELAY_QUIET_SECONDS = 10;
// What a relay passes each way at most, and the burst it lets through at once: a match sends
// about 1.3 kB a second each way, ENet a datagram of 1.4 kB at most.
constexpr double LOBBY_RELAY_BYTES_PER_SECOND = 16384;
constexpr double LOBBY_RELAY_BURST_BYTES = 2048;
// Rooms held at once; past it a Register is refused as Busy.
constexpr size_t LOBBY_ROOMS_MAX = 200000;

// The datagrams to send, their bytes one after another in `bytes`.
struct LobbyOutbox {
    struct Send {
        NetAddress to;
        size_t offset;
        size_t size;
    };
    std::vector<uint8_t> bytes;
    std::vector<Send> sends;
    void clear() {
        bytes.clear();
        sends.clear();
    }
    // The bytes of all of them together.
    size_t total() const { return bytes.size(); }
};

// One way through a relay: what it may still pass now.
struct RelayBucket {
    double bytes = LOBBY_RELAY_BURST_BYTES;
    double at = 0;
};

struct LobbyRoom {
    RoomCode code;
    uint64_t ticket = 0;
    NetAddress host;
    NetAddress host_privates[LOBBY_PRIVATES_MAX];
    uint8_t host_private_count = 0;
    double host_registered = 0;
    bool joined = false;
    NetAddress joiner;
    NetAddress joiner_privates[LOBBY_PRIVATES_MAX];
    uint8_t joiner_private_count = 0;
    // The relay: who asked for it, whether it runs, when each side last sent anything.
    bool host_asked = false;
    bool joiner_asked = false;
    bool relaying = false;
    double host_heard = 0;
    double joiner_heard = 0;
    RelayBucket to_joiner, to_host;
};

struct LobbyCounters {
    uint64_t datagrams = 0;
    // Datagrams answered with nothing: not a lobby message, not whole, or of no room.
    uint64_t ignored = 0;
    uint64_t relayed = 0;
    uint64_t relayed_bytes = 0;
    // Of those, the bytes that went to hosts (from their joiners) and to joiners.
    uint64_t relayed_to_hosts = 0;
    uint64_t relayed_to_joiners = 0;
    // Datagrams a relay held back for its cap.
    uint64_t capped = 0;
};

// When a room must be looked at again: it may be due to close then, or may have been kept alive
// meanwhile (then it is put back at its new time). The ticket tells a room from a later one that
// got the same code.
struct LobbyDeadline {
    double at;
    uint32_t code;
    uint64_t ticket;
    bool operator>(const LobbyDeadline &o) const { return at > o.at; }
};
// Deadlines and addresses looked at in one call of lobby_tick at most, so that a hundred
// thousand rooms opened in one second and due together never hold the relay up for long.
constexpr int LOBBY_TICK_WORK = 1000;

struct Lobby {
    // Whether the log names the players' addresses.
    bool verbose = false;
    size_t rooms_max = LOBBY_ROOMS_MAX;
    std::unordered_map<uint32_t, LobbyRoom> rooms;
    // The room each host and each joiner belongs to, by its address: the relay's only way from a
    // datagram to its room.
    std::unordered_map<uint64_t, uint32_t> members;
    std::priority_queue<LobbyDeadline, std::vector<LobbyDeadline>, std::greater<LobbyDeadline>>
        deadlines;
    UnknownCodes unknown_codes;
    LobbyCounters counters;
    // Lines to log, one per room opened, joined or closed; the caller takes them.
    std::vector<std::string> log;
    // Scratch for decoding and encoding, kept so that a datagram costs no allocation.
    LobbyMessage in, out;
    std::vector<uint8_t> encoded;
    std::string error;
};

// One datagram from `from` at `now`; what it sets off goes into `outbox` (appended), never more
// bytes in all than the datagram held.
void lobby_receive(Lobby &lobby, const uint8_t *data, size_t size, const NetAddress &from,
                   double now, LobbyOutbox &outbox);
// The clock alone: rooms whose host went quiet and relays whose sides did are closed, at most
// LOBBY_TICK_WORK of them a call. Called a few times a second or more.
void lobby_tick(Lobby &lobby, double now);
