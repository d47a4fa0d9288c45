// The lobby's brake on guessing codes: a source address that gave LOBBY_STRIKES_MAX unknown codes
// within LOBBY_STRIKE_SECONDS is refused for as long. Counted by the address alone, not its
// port, since a guesser can take a new port for every try.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

constexpr int LOBBY_STRIKES_MAX = 20;
constexpr double LOBBY_STRIKE_SECONDS = 60;
// Addresses followed at most; past that a new one is not counted (an attacker of that many
// addresses gains nothing from it that a few would not give) and memory stays bounded.
constexpr size_t LOBBY_STRIKERS_MAX = 65536;

struct UnknownCodes {
    struct Strikes {
        // The times of the last strikes, oldest at `next` once the ring is full.
        double at[LOBBY_STRIKES_MAX];
        int count = 0;
        int next = 0;
        double refused_until = 0;
    };
    std::unordered_map<uint32_t, Strikes> by_host;
    // Where the next sweep goes on from.
    size_t next_bucket = 0;
};

// Whether joins from this address are refused at `now`.
bool unknown_codes_refused(const UnknownCodes &u, uint32_t host, double now);
// One more unknown code from this address.
void unknown_codes_strike(UnknownCodes &u, uint32_t host, double now);
// Forgets the addresses that no longer matter, looking at `most` of them at most, where the last
// sweep stopped.
void unknown_codes_sweep(UnknownCodes &u, double now, int most);
