#include "lobby/unknown_codes.h"

#include <vector>

bool unknown_codes_refused(const UnknownCodes &u, uint32_t host, double now) {
    const auto it = u.by_host.find(host);
    return it != u.by_host.end() && now < it->second.refused_until;
}

void unknown_codes_strike(UnknownCodes &u, uint32_t host, double now) {
    auto it = u.by_host.find(host);
    if (it == u.by_host.end()) {
        if (u.by_host.size() >= LOBBY_STRIKERS_MAX)
            return;
        it = u.by_host.emplace(host, UnknownCodes::Strikes{}).first;
    }
    UnknownCodes::Strikes &s = it->second;
    s.at[s.next] = now;
    s.next = (s.next + 1) % LOBBY_STRIKES_MAX;
    if (s.count < LOBBY_STRIKES_MAX)
        ++s.count;
    // With the ring full, `next` is the oldest of the last LOBBY_STRIKES_MAX.
    if (s.count == LOBBY_STRIKES_MAX && now - s.at[s.next] < LOBBY_STRIKE_SECONDS)
        s.refused_until = now + LOBBY_STRIKE_SECONDS;
}

void unknown_codes_sweep(UnknownCodes &u, double now, int most) {
    std::vector<uint32_t> gone;
    const size_t buckets = u.by_host.bucket_count();
    // A bucket holds about one address (the map's load stays under one), so `most` buckets are
    // about `most` addresses; empty ones are counted too, so that a sparse map ends the sweep.
    for (int visited = 0, looked = 0; visited < most && looked < most && !u.by_host.empty();
         ++visited, ++u.next_bucket) {
        const size_t b = u.next_bucket % buckets;
        for (auto it = u.by_host.begin(b); it != u.by_host.end(b); ++it, ++looked) {
            const UnknownCodes::Strikes &s = it->second;
            const int newest = (s.next + LOBBY_STRIKES_MAX - 1) % LOBBY_STRIKES_MAX;
            if (now >= s.refused_until && now - s.at[newest] >= LOBBY_STRIKE_SECONDS)
                gone.push_back(it->first);
        }
    }
    for (uint32_t host : gone)
        u.by_host.erase(host);
}
