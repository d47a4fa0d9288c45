// ENet started once for the whole process, by whichever of the link's parts needs it first.
#pragma once

#include <cstdint>
#include <string>

void start_enet();

// The IPv4 address (network order) of a name or a dotted address; false when it has none.
bool resolve_ipv4(const std::string &name, uint32_t &host);

// "A.B.C.D:PORT" of an IPv4 address in network order and a port; "A.B.C.D" of the address alone.
std::string address_text(uint32_t host, uint16_t port);
std::string ip_text(uint32_t host);
