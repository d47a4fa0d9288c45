// The connection itself: ENet set up, a game hosted or joined, the link serviced once a pass,
// messages sent and taken, the silence watched, the link closed.
#include "net/link.h"

#include "net/datagram_check.h"
#include "net/enet_setup.h"
#include "net/hello.h"
#include "net/lan_search.h"
#include "net/link_parts.h"
#include "shell/steady_clock.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Channel 0 carries the reliable messages in order; Frames have one of their own, so that a lost
// Frames never holds a Hash or a Start back, nor one of them a Frames.
constexpr size_t CHANNELS = 2;
constexpr uint8_t RELIABLE_CHANNEL = 0;
constexpr uint8_t FRAMES_CHANNEL = 1;
// The host's one player, and room to refuse a few others at once.
constexpr size_t HOST_PEERS = 4;
// ENet's own time-out stays behind the link's five seconds, so that the link's clock alone
// decides when the other side is lost (and a test that moves that clock is not overtaken).
constexpr uint32_t ENET_TIMEOUT_MIN_MS = 2 * static_cast<uint32_t>(NET_LOST_SECONDS * 1000);
constexpr uint32_t ENET_TIMEOUT_MAX_MS = 3 * static_cast<uint32_t>(NET_LOST_SECONDS * 1000);
// Events taken in one pass of link_service, so that a peer sending without end cannot hold the
// screen loop; what is left waits for the next pass.
constexpr int EVENTS_PER_PASS = 256;
// Events told and not yet asked for, at most.
constexpr size_t EVENTS_KEPT = 64;
// link_join waits in slices this long, and no more slices than five seconds' worth (twice over,
// in case the clock is a test's that stands still).
constexpr uint32_t JOIN_SLICE_MS = 10;
constexpr int JOIN_SLICES = 2 * static_cast<int>(NET_LOST_SECONDS * 1000) / JOIN_SLICE_MS;
// link_close waits this long at most for the other side to take its Bye.
constexpr uint32_t CLOSE_SLICE_MS = 10;
constexpr int CLOSE_SLICES = 25;

// The link being serviced, for ENet's intercept, which is handed the ENet host alone; one per
// thread, so that a test may join on one thread while it hosts on another.
thread_local NetLink *serviced_link = nullptr;

void take_sent_bytes(NetLink &link) {
    link.counters.bytes_sent += link.host->totalSentData;
    link.host->totalSentData = 0;
}

void set_timeout(ENetPeer *peer) {
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, ENET_TIMEOUT_MIN_MS, ENET_TIMEOUT_MAX_MS);
}

// Once connected: ENet checks that the other side echoes the throttle a connection asked with,
// so a joiner's may change only after.
void configure_peer(ENetPeer *peer) {
    set_timeout(peer);
    // Every Frames repeats what the last did not get acknowledged, so ENet never needs to thin
    // them out when the round trip wavers; a Frames it dropped on purpose would only cost a tick
    // of prediction.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                 ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
}

void tell_simply(NetLink &link, LinkEventType type) {
    LinkEvent e;
    e.type = type;
    e.address = link_peer_address(link);
    tell(link, e);
}

// Datagrams that are not ENet's: the local network's search, answered only from the local
// network and only by a game still waiting for its player (so that a search finds a free one),
// and whatever a taker of raw datagrams claims. The rest is dropped and counted.
void take_other_datagram(NetLink &link, ENetHost *host) {
    const uint8_t *d = host->receivedData;
    const size_t n = host->receivedDataLength;
    const ENetAddress &from = host->receivedAddress;
    if (is_search_query(d, n)) {
        if (link.hosting && link.state == LinkState::Waiting && !link.peer &&
            is_local_source(from.host)) {
            std::vector<uint8_t> answer = search_answer();
            ENetBuffer b;
            b.data = answer.data();
            b.dataLength = answer.size();
            enet_socket_send(host->socket, &from, &b, 1);
            LinkEvent e;
            e.type = LinkEventType::ProbeAnswered;
            e.address = address_text(from.host, from.port);
            tell(link, e);
        } else {
            ++link.counters.dropped;
        }
        return;
    }
    if (link.raw_taker && link.raw_taker(link.raw_user, {from.host, from.port, d, n})) {
        link.counters.bytes_received += n;
        return;
    }
    ++link.counters.dropped;
}

int ENET_CALLBACK intercept(ENetHost *host, ENetEvent *) {
    NetLink *link = serviced_link;
    if (!link)
        return 0;
    long peer_index;
    if (!enet_would_take(host, peer_index)) {
        take_other_datagram(*link, host);
        return 1;
    }
    link->counters.bytes_received += host->receivedDataLength;
    // Between matches ENet's own traffic keeps a player heard; during one, and before its hello,
    // only the game's messages do (on_packet): a connection that never says hello cannot hold
    // the host's one place by its pings alone.
    if (link->state == LinkState::Connected && !link->in_match && link->peer &&
        peer_index == link->peer - host->peers)
        link->last_heard = link_now(*link);
    return 0;
}

void on_connect(NetLink &link, ENetPeer *peer) {
    if (!link.hosting) {
        if (peer == link.peer) {
            configure_peer(peer);
            say_hello(link, peer);
        }
        return;
    }
    if (link.peer || link.state != LinkState::Waiting) {
        refuse_as_full(link, peer);
        return;
    }
    link.peer = peer;
    link.last_heard = link_now(link);
    configure_peer(peer);
}

void close_as(NetLink &link, LinkEventType why) {
    tell_simply(link, why);
    link.state = LinkState::Closed;
    link.inbox.clear();
}

// Whether this side may be sent a message of this type: a host is asked to start, a joiner told.
bool ours_to_take(const NetLink &link, NetType type) {
    if (type == NetType::StartRequest)
        return link.hosting;
    if (type == NetType::Start)
        return !link.hosting;
    return true;
}

void on_packet(NetLink &link, ENetPeer *peer, const uint8_t *data, size_t size) {
    NetMessage m;
    std::string error;
    if (peer != link.peer || !net_decode(data, size, m, error)) {
        ++link.counters.dropped;
        return;
    }
    link.last_heard = link_now(link);
    switch (m.type) {
    case NetType::Hello:
        hear_hello(link, m);
        return;
    case NetType::Refuse:
        hear_refusal(link, m);
        return;
    case NetType::Bye:
        if (link.state == LinkState::Connected)
            close_as(link, LinkEventType::Left);
        else
            ++link.counters.dropped;
        return;
    default:
        if (link.state == LinkState::Connected && ours_to_take(link, m.type))
            link.inbox.push_back(std::move(m));
        else
            ++link.counters.dropped;
    }
}

void lose(NetLink &link) {
    tell_simply(link, LinkEventType::Lost);
    link.state = LinkState::Lost;
    link.inbox.clear();
}

void on_disconnect(NetLink &link, ENetPeer *peer, uint32_t left) {
    // A refused player, or one let go before.
    if (peer != link.peer)
        return;
    if (link.state == LinkState::Connected) {
        // Turned away once playing, the other side ended the connection as a Bye does.
        if (left == LEFT_BYE || left == LEFT_REFUSED)
            close_as(link, LinkEventType::Left);
        else
            lose(link);
    }
    link.peer = nullptr;
}

void handle(NetLink &link, ENetEvent &e) {
    switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
        on_connect(link, e.peer);
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        on_packet(link, e.peer, e.packet->data, e.packet->dataLength);
        enet_packet_destroy(e.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        on_disconnect(link, e.peer, e.data);
        break;
    case ENET_EVENT_TYPE_NONE:
        break;
    }
}

void check_silence(NetLink &link) {
    if (!link.peer || link_now(link) - link.last_heard < NET_LOST_SECONDS)
        return;
    if (link.state == LinkState::Connected) {
        lose(link);
        enet_peer_disconnect_now(link.peer, LEFT_LOST);
        link.peer = nullptr;
    } else if (link.hosting && link.state == LinkState::Waiting) {
        // Connected, but never said hello: the place is free again.
        enet_peer_disconnect_now(link.peer, LEFT_LOST);
        link.peer = nullptr;
    }
}

// Takes what has come; waits up to wait_ms for the first event.
void service(NetLink &link, uint32_t wait_ms) {
    serviced_link = &link;
    ENetEvent e;
    for (int n = 0; n < EVENTS_PER_PASS; ++n) {
        if (enet_host_service(link.host, &e, n == 0 ? wait_ms : 0) <= 0)
            break;
        handle(link, e);
    }
    serviced_link = nullptr;
    take_sent_bytes(link);
    check_silence(link);
}

// A link with nothing open, keeping only its clock and its taker of raw datagrams; one still
// open is closed first, so that hosting again does not find its own old socket on the port.
void reset(NetLink &link) {
    if (link.host)
        link_close(link);
    double (*clock)() = link.clock;
    const RawTaker taker = link.raw_taker;
    void *user = link.raw_user;
    link = NetLink{};
    link.clock = clock;
    link.raw_taker = taker;
    link.raw_user = user;
}

ENetHost *open_host(const ENetAddress *address, size_t peers) {
    ENetHost *host = enet_host_create(address, peers, CHANNELS, 0, 0);
    if (host) {
        // A datagram damaged on the way fails the check and never reaches the game.
        host->checksum = enet_crc32;
        host->intercept = intercept;
    }
    return host;
}

void destroy(NetLink &link) {
    if (link.host)
        enet_host_destroy(link.host);
    link.host = nullptr;
    link.peer = nullptr;
}

} // namespace

void send_to(NetLink &link, ENetPeer *peer, const NetMessage &m) {
    const std::vector<uint8_t> bytes = net_encode(m);
    const bool frames = m.type == NetType::Frames;
    ENetPacket *packet =
        enet_packet_create(bytes.data(), bytes.size(), frames ? 0 : ENET_PACKET_FLAG_RELIABLE);
    if (!packet)
        return;
    if (enet_peer_send(peer, frames ? FRAMES_CHANNEL : RELIABLE_CHANNEL, packet) != 0)
        enet_packet_destroy(packet);
    enet_host_flush(link.host);
    take_sent_bytes(link);
}

void tell(NetLink &link, LinkEvent e) {
    // A game that never asks (a flood of searches at a probe that only hosts) keeps the newest.
    if (link.events.size() >= EVENTS_KEPT)
        link.events.pop_front();
    link.events.push_back(std::move(e));
}

double link_now(const NetLink &link) {
    return link.clock ? link.clock() : steady_seconds();
}

bool link_host(NetLink &link, uint16_t port, uint8_t our_kind, std::string &error) {
    start_enet();
    reset(link);
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    errno = 0;
    link.host = open_host(&address, HOST_PEERS);
    if (!link.host) {
        const int why = errno;
        if (why == EADDRINUSE)
            error = "cannot host on UDP port " + std::to_string(port) +
                    ": it is in use by another program";
        else
            error = "cannot host on UDP port " + std::to_string(port) +
                    (why ? std::string(": ") + std::strerror(why) : std::string());
        return false;
    }
    // Port 0 takes any free one; the host's address says which.
    if (port == 0)
        enet_socket_get_address(link.host->socket, &link.host->address);
    link.hosting = true;
    link.our_kind = our_kind;
    link.state = LinkState::Waiting;
    link.last_heard = link_now(link);
    return true;
}

bool link_open(NetLink &link, uint8_t our_kind, std::string &error) {
    start_enet();
    reset(link);
    // Bound at once to a port of its own, which the machine's addresses are reported with before
    // anything is sent (ENet given no address would leave the socket unbound until its first
    // datagram).
    ENetAddress any;
    any.host = ENET_HOST_ANY;
    any.port = 0;
    errno = 0;
    link.host = open_host(&any, 1);
    if (!link.host) {
        error = std::string("cannot open a UDP socket: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    enet_socket_get_address(link.host->socket, &link.host->address);
    link.our_kind = our_kind;
    link.state = LinkState::Waiting;
    link.last_heard = link_now(link);
    return true;
}

bool link_begin_connect(NetLink &link, uint32_t host, uint16_t port, std::string &error) {
    if (!link.host || link.hosting || link.peer) {
        error = "no link to connect";
        return false;
    }
    ENetAddress address;
    address.host = host;
    address.port = port;
    link.peer = enet_host_connect(link.host, &address, CHANNELS, 0);
    if (link.peer)
        set_timeout(link.peer);
    link.connecting = true;
    link.connect_started = link_now(link);
    link.last_heard = link.connect_started;
    return true;
}

Connecting link_connecting(NetLink &link, uint32_t ms, const std::string &named,
                           std::string &error) {
    if (!link.connecting)
        return link.state == LinkState::Connected ? Connecting::Joined : Connecting::Failed;
    const auto waiting = [&link] {
        return link.host && link.peer && link.state == LinkState::Waiting &&
               link_now(link) - link.connect_started < NET_LOST_SECONDS;
    };
    if (waiting())
        service(link, ms);
    if (link.state == LinkState::Connected) {
        link.connecting = false;
        // Joining is the caller's own doing: nothing to tell it.
        link.events.clear();
        return Connecting::Joined;
    }
    if (waiting())
        return Connecting::Waiting;
    link.connecting = false;
    LinkEvent refusal;
    error = link_refused(link, refusal) ? refusal_text(refusal) : "no game at " + named;
    if (link.peer)
        enet_peer_disconnect_now(link.peer, LEFT_REFUSED);
    destroy(link);
    link.state = LinkState::Closed;
    return Connecting::Failed;
}

bool link_refused(const NetLink &link, LinkEvent &e) {
    bool found = false;
    for (const LinkEvent &told : link.events)
        if (told.type == LinkEventType::Refused) {
            e = told;
            found = true;
        }
    return found;
}

bool link_connect(NetLink &link, uint32_t host, uint16_t port, const std::string &named,
                  std::string &error) {
    if (!link_begin_connect(link, host, port, error))
        return false;
    Connecting how = Connecting::Waiting;
    for (int slice = 0; slice < JOIN_SLICES && how == Connecting::Waiting; ++slice)
        how = link_connecting(link, JOIN_SLICE_MS, named, error);
    if (how == Connecting::Waiting) {
        // The slices ran out on a clock that stood still: given up as one that ran would be.
        link.connect_started -= NET_LOST_SECONDS;
        how = link_connecting(link, 0, named, error);
    }
    return how == Connecting::Joined;
}

bool link_join(NetLink &link, const std::string &host, uint16_t port, uint8_t our_kind,
               std::string &error) {
    uint32_t address = 0;
    if (!resolve_ipv4(host, address)) {
        reset(link);
        error = "cannot find the host \"" + host + "\"";
        return false;
    }
    return link_open(link, our_kind, error) &&
           link_connect(link, address, port, host + ":" + std::to_string(port), error);
}

uint16_t link_port(const NetLink &link) {
    return link.host ? link.host->address.port : 0;
}

void link_service(NetLink &link) {
    if (link.host)
        service(link, 0);
}

void link_wait(NetLink &link, uint32_t ms) {
    if (link.host)
        service(link, ms);
}

bool link_receive(NetLink &link, NetMessage &m) {
    if (link.inbox.empty())
        return false;
    m = std::move(link.inbox.front());
    link.inbox.pop_front();
    return true;
}

bool link_event(NetLink &link, LinkEvent &e) {
    if (link.events.empty())
        return false;
    e = std::move(link.events.front());
    link.events.pop_front();
    return true;
}

void link_send(NetLink &link, const NetMessage &m) {
    if (link.host && link.peer && link.state == LinkState::Connected)
        send_to(link, link.peer, m);
}

void link_set_in_match(NetLink &link, bool in_match) {
    link.in_match = in_match;
    // The count starts afresh: what ENet heard before a match tells nothing of the match.
    link.last_heard = link_now(link);
}

double link_silent_seconds(const NetLink &link) {
    if (!link.host || link.state == LinkState::Waiting)
        return 0;
    return std::max(0.0, link_now(link) - link.last_heard);
}

std::string link_peer_address(const NetLink &link) {
    return link.peer ? address_text(link.peer->address.host, link.peer->address.port)
                     : std::string();
}

void link_take_raw(NetLink &link, RawTaker take, void *user) {
    link.raw_taker = take;
    link.raw_user = user;
}

bool link_send_raw(NetLink &link, uint32_t host, uint16_t port, const uint8_t *data, size_t size) {
    if (!link.host)
        return false;
    ENetAddress to;
    to.host = host;
    to.port = port;
    ENetBuffer b;
    b.data = const_cast<uint8_t *>(data);
    b.dataLength = size;
    const int sent = enet_socket_send(link.host->socket, &to, &b, 1);
    if (sent > 0)
        link.counters.bytes_sent += static_cast<uint64_t>(sent);
    return sent == static_cast<int>(size);
}

void link_drop_peer(NetLink &link) {
    if (!link.host)
        return;
    if (link.peer) {
        if (link.state == LinkState::Connected) {
            NetMessage bye;
            bye.type = NetType::Bye;
            send_to(link, link.peer, bye);
        }
        enet_peer_disconnect_later(link.peer, LEFT_BYE);
        link.peer = nullptr;
    }
    link.inbox.clear();
    link.peer_kind = 0;
    link.in_match = false;
    link.state = link.hosting ? LinkState::Waiting : LinkState::Closed;
}

void link_close(NetLink &link) {
    if (link.host) {
        ENetPeer *leaving = link.peer;
        link_drop_peer(link);
        // A little time for the other side to take the Bye, which it would otherwise learn of
        // only from its own clock; nothing that arrives meanwhile matters any more.
        for (int slice = 0;
             slice < CLOSE_SLICES && leaving && leaving->state != ENET_PEER_STATE_DISCONNECTED;
             ++slice) {
            ENetEvent e;
            serviced_link = &link;
            const int got = enet_host_service(link.host, &e, CLOSE_SLICE_MS);
            serviced_link = nullptr;
            if (got < 0)
                break;
            if (got > 0 && e.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(e.packet);
        }
        take_sent_bytes(link);
        destroy(link);
    }
    link.state = LinkState::Closed;
    link.connecting = false;
    link.inbox.clear();
}
