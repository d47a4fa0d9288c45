// Finding a game on the local network: a query broadcast to the game's port, and a hosting
// game's answer from its own socket, whose source address is the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
