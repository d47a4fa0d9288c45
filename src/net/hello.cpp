/*
 * Builds and hears the first messages of a connection, and moves the link from Waiting to
 * Connected or Closed. A Hello is compared by protocol and game version: equal ones connect the
 * link, a difference is answered with a Refuse and closes it. Either outcome goes to tell as a
 * LinkEvent, and the text functions turn a refusal's event into words.
 */
#include "net/hello.h"

#include "core/version.h"
#include "net/link_parts.h"

#include <enet/enet.h>

namespace {

NetMessage hello(const NetLink &link) {
    NetMessage m;
    m.type = NetType::Hello;
    m.game_version = game_version();
    m.kind = link.our_kind;
    return m;
}

NetMessage refusal(RefuseReason reason) {
    NetMessage m;
    m.type = NetType::Refuse;
    m.game_version = game_version();
    m.reason = reason;
    return m;
}

LinkEvent refused(const NetLink &link, const NetMessage &theirs, bool by_us) {
    LinkEvent e;
    e.type = LinkEventType::Refused;
    e.address = link_peer_address(link);
    // Their message is a Hello when we refuse, and gives no reason of its own; only a Refuse from
    // them does.
    e.reason = by_us ? RefuseReason::Versions : theirs.reason;
    e.by_us = by_us;
    e.their_version = theirs.game_version;
    e.their_protocol = theirs.protocol;
    return e;
}

} // namespace

std::string refusal_text(const LinkEvent &e) {
    if (e.reason == RefuseReason::Full)
        return "the game at " + e.address + " already has two players";
    return "versions differ: this game is pellmarsh " + std::string(game_version()) +
           " (protocol " + std::to_string(NET_PROTOCOL_VERSION) + "), the other pellmarsh " +
           e.their_version + " (protocol " + std::to_string(e.their_protocol) +
           "); both players need the same version";
}

std::string refusal_gist(const LinkEvent &e) {
    if (e.reason == RefuseReason::Full)
        return refusal_text(e);
    // With equal versions only the protocol can differ, and naming the same version twice would
    // explain nothing.
    if (e.their_version == game_version())
        return "the other game speaks protocol " + std::to_string(e.their_protocol) +
               ", this one " + std::to_string(NET_PROTOCOL_VERSION) + ": both need the same build";
    return "the other game is pellmarsh " + e.their_version + ", this one " + game_version() +
           ": both need the same version";
}

void say_hello(NetLink &link, ENetPeer *peer) {
    send_to(link, peer, hello(link));
}

// Works on the peer it is given and leaves link.peer and link.state alone, so the player already
// in is not disturbed.
void refuse_as_full(NetLink &link, ENetPeer *peer) {
    send_to(link, peer, refusal(RefuseReason::Full));
    // The later form of disconnect waits until queued packets are sent, so the Refuse gets out
    // first.
    enet_peer_disconnect_later(peer, LEFT_REFUSED);
}

void hear_hello(NetLink &link, const NetMessage &m) {
    // Only a Hello heard while Waiting counts; a repeated one is counted as dropped and cannot
    // join the link twice.
    if (link.state != LinkState::Waiting) {
        ++link.counters.dropped;
        return;
    }
    link.peer_version = m.game_version;
    if (m.protocol != NET_PROTOCOL_VERSION || m.game_version != game_version()) {
        tell(link, refused(link, m, true));
        send_to(link, link.peer, refusal(RefuseReason::Versions));
        enet_peer_disconnect_later(link.peer, LEFT_REFUSED);
        // Cleared last, since the send and the disconnect above still need it.
        link.peer = nullptr;
        link.state = LinkState::Closed;
        return;
    }
    // The host answers the joiner's hello with its own, so that a joiner that has heard it knows
    // the host has taken it: nothing the joiner sends from then on arrives at a host not ready.
    if (link.hosting)
        send_to(link, link.peer, hello(link));
    link.peer_kind = m.kind;
    link.state = LinkState::Connected;
    link.last_heard = link_now(link);
    LinkEvent e;
    e.type = LinkEventType::Joined;
    e.address = link_peer_address(link);
    tell(link, e);
}

void hear_refusal(NetLink &link, const NetMessage &m) {
    // Both sides see a difference of versions in the Hellos; the second word of it changes nothing.
    if (link.state == LinkState::Closed)
        return;
    // A Refuse gets no answer; the event carries the other side's reason and version.
    tell(link, refused(link, m, false));
    link.state = LinkState::Closed;
}
