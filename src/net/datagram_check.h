// What ENet would make of the datagram its host has just received, looked at before ENet does:
// ENet drops what is not its own silently, and the link wants to count it.
#pragma once

struct _ENetHost;

// Whether ENet would take the datagram as its own: long enough for its header, from a peer it
// knows at that peer's address and session (or asking to connect), and with a checksum that
// holds. `peer_index` is the peer it comes from, or -1 for a connection request.
bool enet_would_take(_ENetHost *host, long &peer_index);
