// What the link's own files share (the connection, the hello, the datagram check); nothing above
// src/net calls these.
#pragma once

#include "net/link.h"

// What an ENet disconnection carries, so that a Bye or a refusal whose message was lost on the
// way still reads as what it was.
constexpr uint32_t LEFT_BYE = 1;
constexpr uint32_t LEFT_REFUSED = 2;
constexpr uint32_t LEFT_LOST = 3;

// A message to one peer, sent at once rather than at the next pass: a frame that waits a pass is
// a frame predicted longer.
void send_to(NetLink &link, _ENetPeer *peer, const NetMessage &m);
// Something happened, for the game to hear in order.
void tell(NetLink &link, LinkEvent e);
// The link's clock, in seconds.
double link_now(const NetLink &link);
