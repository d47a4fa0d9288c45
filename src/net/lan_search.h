// Finding a game on the local network: a query broadcast to the game's port, and a hosting
// game's answer from its own socket, whose source address is the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A search that never waits, for a screen that must go on drawing: it asks `targets` (IPv4,
// network order) on `port` every `repeat` seconds, `rounds` times at most, takes the answers that
// have come each time it is stepped, and keeps the games that answered within the last
// `forget_after` seconds, in the order they were first heard.
struct FoundGame {
    uint32_t host = 0;
    double last_heard = 0;
};
struct LanSearch {
    int socket = -1;
    uint16_t port = 0;
    std::vector<uint32_t> targets;
    double repeat = 1;
    double forget_after = 3;
    int rounds_left = 0;
    double next_query = 0;
    std::vector<FoundGame> found;
};
// Opens the search's socket; false with the reason when none opens. The first query goes at the
// first step.
bool lan_search_start(LanSearch &s, uint16_t port, const std::vector<uint32_t> &targets,
                      double repeat, int rounds, std::string &error);
// Sends the query when it is due, takes every answer that has come, forgets the games gone quiet.
void lan_search_step(LanSearch &s, double now);
// Waits up to `seconds` for an answer to come.
void lan_search_wait(LanSearch &s, double seconds);
// Whether queries are still to be sent.
bool lan_search_asking(const LanSearch &s);
void lan_search_stop(LanSearch &s);
// Where the local network is asked: its broadcast address, and each interface's own.
std::vector<uint32_t> lan_search_targets();

// Asks the local network, by broadcast to `port`, for a hosting game, and gives the address of
// the first that answers within `seconds`. False with the reason when none does.
bool link_find_game(uint16_t port, double seconds, std::string &host, std::string &error);

// Asks one address (IPv4, network order) straight, as the search asks the network: true when a
// hosting game answers from `port` within `seconds`, else false with the reason.
bool link_ask_game(uint32_t address, uint16_t port, double seconds, std::string &error);

// The IPv4 addresses this machine can be reached at (loopback left out), for the host's menu.
std::vector<std::string> link_local_addresses();

// The hosting link's side: whether a datagram is a search's query, of any protocol (the game
// that hears one of another still answers, and the Hello that follows names both versions), and
// the answer, of the same size, so that answering a forged query sends nobody more than was sent.
bool is_search_query(const uint8_t *data, size_t size);
std::vector<uint8_t> search_answer();
// Whether a search from this IPv4 address (network order) is one of the local network's: from
// this machine, or from a network one of its interfaces is on. A query from anywhere else (come
// through a port forward, or with a forged source) is no local search and gets no answer.
bool is_local_source(uint32_t host);
