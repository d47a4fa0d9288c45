/*
 * Repeats the checks ENet makes on a datagram's header, cheapest first: length and flags, then the
 * peer's state, address and session, then the checksum over the whole. The checksum field is
 * overwritten for the reckoning and put back afterwards, so that ENet still finds the bytes as
 * they came.
 */
#include "net/datagram_check.h"

#include <enet/enet.h>

#include <cstdint>
#include <cstring>

bool enet_would_take(ENetHost *host, long &peer_index) {
    uint8_t *d = host->receivedData;
    const size_t n = host->receivedDataLength;
    if (n < 2)
        return false;
    const unsigned word = static_cast<unsigned>(d[0]) << 8 | d[1];
    const unsigned flags = word & ENET_PROTOCOL_HEADER_FLAG_MASK;
    const unsigned session =
        (word & ENET_PROTOCOL_HEADER_SESSION_MASK) >> ENET_PROTOCOL_HEADER_SESSION_SHIFT;
    const unsigned id =
        word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    // Two bytes of flags and peer id, two more when a sent time follows, then the checksum: 8
    // bytes with the time, 6 without.
    const size_t header = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2) + sizeof(uint32_t);
    // The link never compresses, so neither does anything of this game.
    if (n < header || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED))
        return false;
    uint32_t connect_id = 0;
    // Written only past the length check; a false result can leave it untouched, -1 or a real
    // index.
    peer_index = -1;
    if (id != ENET_PROTOCOL_MAXIMUM_PEER_ID) {
        if (id >= host->peerCount)
            return false;
        const ENetPeer &p = host->peers[id];
        if (p.state == ENET_PEER_STATE_DISCONNECTED || p.state == ENET_PEER_STATE_ZOMBIE)
            return false;
        if ((host->receivedAddress.host != p.address.host ||
             host->receivedAddress.port != p.address.port) &&
            p.address.host != ENET_HOST_BROADCAST)
            return false;
        if (p.outgoingPeerID < ENET_PROTOCOL_MAXIMUM_PEER_ID && session != p.incomingSessionID)
            return false;
        connect_id = p.connectID;
        peer_index = id;
    }
    // The checksum is taken with the connection's id in its place, as ENet takes it.
    uint8_t *field = d + header - sizeof(uint32_t);
    uint32_t sent;
    std::memcpy(&sent, field, sizeof sent);
    // A connection request has no peer yet, so its sum is taken with 0 here.
    std::memcpy(field, &connect_id, sizeof connect_id);
    ENetBuffer whole;
    whole.data = d;
    whole.dataLength = n;
    const bool holds = enet_crc32(&whole, 1) == sent;
    std::memcpy(field, &sent, sizeof sent);
    return holds;
}
