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

// The IPv4 addresses this machine can be reached at (loopback left out), for the host's menu.
std::vector<std::string> link_local_addresses();

// The hosting link's side: whether a datagram is a search's query, of any protocol (the game
// that hears one of another still answers, and the Hello that follows names both versions), and
// the answer, of the same size, so that answering a forged query sends nobody more than was sent.
bool is_search_query(const uint8_t *data, size_t size);
std::vector<uint8_t> search_answer();
