#include "net/link.h"

#include "core/bytes.h"
#include "core/version.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// Channel 0 carries the reliable messages in order; Frames have one of their own, so that a lost
// Frames never holds a Hash or a Start back, nor one of them a Frames.
constexpr size_t CHANNELS = 2;
constexpr uint8_t RELIABLE_CHANNEL = 0;
constexpr uint8_t FRAMES_CHANNEL = 1;
// The host's one player, and room to refuse a few others at once.
constexpr size_t HOST_PEERS = 4;
// What an ENet disconnection carries, so that a Bye or a refusal whose message was lost on the
// way still reads as what it was.
constexpr uint32_t LEFT_BYE = 1;
constexpr uint32_t LEFT_REFUSED = 2;
constexpr uint32_t LEFT_LOST = 3;
// ENet's own timeout stays behind the link's five seconds, so that the link's clock alone decides
// when the other side is lost (and a test that moves that clock is not overtaken by ENet's).
constexpr uint32_t ENET_TIMEOUT_MIN_MS = 2 * static_cast<uint32_t>(NET_LOST_SECONDS * 1000);
constexpr uint32_t ENET_TIMEOUT_MAX_MS = 3 * static_cast<uint32_t>(NET_LOST_SECONDS * 1000);
// Events taken in one pass of link_service, so that a peer sending without end cannot hold the
// screen loop; what is left waits for the next pass.
constexpr int EVENTS_PER_PASS = 256;
// link_join waits in slices this long, and no more slices than five seconds' worth (twice over,
// in case the clock is a test's that stands still).
constexpr uint32_t JOIN_SLICE_MS = 10;
constexpr int JOIN_SLICES = 2 * static_cast<int>(NET_LOST_SECONDS * 1000) / JOIN_SLICE_MS;
// link_close waits this long at most for the other side to take its Bye.
constexpr uint32_t CLOSE_SLICE_MS = 10;
constexpr int CLOSE_SLICES = 25;

// The local network's search: a query broadcast to the port, and a hosting game's answer from its
// own socket (whose source address is the answer). Both the same size, so that answering a forged
// query sends nobody more than was sent.
const uint8_t QUERY_MAGIC[8] = {'P', 'E', 'L', 'L', 'F', 'I', 'N', 'D'};
const uint8_t ANSWER_MAGIC[8] = {'P', 'E', 'L', 'L', 'H', 'E', 'R', 'E'};
constexpr size_t SEARCH_BYTES = sizeof QUERY_MAGIC + 2;
// The query goes out again this often while nothing answers, to at most this many addresses.
constexpr double SEARCH_REPEAT_SECONDS = 0.5;
constexpr int SEARCH_ROUNDS_MAX = 60;
constexpr size_t SEARCH_TARGETS_MAX = 8;

// The link being serviced, for ENet's intercept, which is handed the ENet host alone; one per
// thread, so that a test may join on one thread while it hosts on another.
thread_local NetLink *serviced_link = nullptr;

void start_enet() {
    static const bool started = [] {
        if (enet_initialize() != 0)
            return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    (void)started;
}

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double now(const NetLink &link) {
    return link.clock ? link.clock() : steady_seconds();
}

std::string address_text(const ENetAddress &a) {
    char ip[INET_ADDRSTRLEN] = "?";
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(a.port);
}

std::vector<uint8_t> search_datagram(const uint8_t (&magic)[8]) {
    ByteWriter w;
    w.raw(magic, sizeof magic);
    w.u16(NET_PROTOCOL_VERSION);
    return w.bytes;
}

// An IPv4 address of this machine's, on an interface that is up and not the loopback.
struct LocalAddress {
    uint32_t address;
    // The network's mask, 0 when the interface has none; whether it can broadcast.
    uint32_t mask;
    bool broadcast;
};

std::vector<LocalAddress> local_ipv4() {
    std::vector<LocalAddress> out;
    ifaddrs *interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return out;
    for (const ifaddrs *i = interfaces; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto in = [](const sockaddr *a) {
            return reinterpret_cast<const sockaddr_in *>(a)->sin_addr.s_addr;
        };
        out.push_back({in(i->ifa_addr), i->ifa_netmask ? in(i->ifa_netmask) : 0,
                       (i->ifa_flags & IFF_BROADCAST) != 0});
    }
    freeifaddrs(interfaces);
    return out;
}

// Any protocol's query or answer: the game that hears one of another protocol still says so, and
// the Hello that follows names both versions.
bool is_search(const uint8_t *d, size_t n, const uint8_t (&magic)[8]) {
    return n == SEARCH_BYTES && std::memcmp(d, magic, sizeof magic) == 0;
}

void take_sent_bytes(NetLink &link) {
    link.counters.bytes_sent += link.host->totalSentData;
    link.host->totalSentData = 0;
}

void send_to(NetLink &link, ENetPeer *peer, const NetMessage &m) {
    const std::vector<uint8_t> bytes = net_encode(m);
    const bool frames = m.type == NetType::Frames;
    ENetPacket *packet =
        enet_packet_create(bytes.data(), bytes.size(), frames ? 0 : ENET_PACKET_FLAG_RELIABLE);
    if (!packet)
        return;
    if (enet_peer_send(peer, frames ? FRAMES_CHANNEL : RELIABLE_CHANNEL, packet) != 0)
        enet_packet_destroy(packet);
    // At once rather than at the next pass: a frame that waits a pass is a frame predicted longer.
    enet_host_flush(link.host);
    take_sent_bytes(link);
}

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

std::string versions_differ(const NetMessage &theirs) {
    return "versions differ: this game is pellmarsh " + std::string(game_version()) +
           " (protocol " + std::to_string(NET_PROTOCOL_VERSION) + "), the other pellmarsh " +
           theirs.game_version + " (protocol " + std::to_string(theirs.protocol) +
           "); both players need the same version";
}

void close_with(NetLink &link, std::string why) {
    link.state = LinkState::Closed;
    link.why = std::move(why);
    link.inbox.clear();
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

// Whether ENet would take the datagram it has just received as its own: long enough for its
// header, from a peer it knows at that peer's address and session (or asking to connect), and
// with a checksum that holds. ENet drops the others silently; looking first lets the link count
// them. `peer_index` is the peer it comes from, or -1 for a connection request.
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
    const size_t header = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2) + sizeof(uint32_t);
    // The link never compresses, so neither does anything of this game.
    if (n < header || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED))
        return false;
    uint32_t connect_id = 0;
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
    std::memcpy(field, &connect_id, sizeof connect_id);
    ENetBuffer whole;
    whole.data = d;
    whole.dataLength = n;
    const bool holds = enet_crc32(&whole, 1) == sent;
    std::memcpy(field, &sent, sizeof sent);
    return holds;
}

int ENET_CALLBACK intercept(ENetHost *host, ENetEvent *) {
    NetLink *link = serviced_link;
    if (!link)
        return 0;
    const uint8_t *d = host->receivedData;
    const size_t n = host->receivedDataLength;
    if (is_search(d, n, QUERY_MAGIC)) {
        // Only a game still waiting for its player answers, so that a search finds a free one.
        if (link->hosting && link->state == LinkState::Waiting && !link->peer) {
            std::vector<uint8_t> answer = search_datagram(ANSWER_MAGIC);
            ENetBuffer b;
            b.data = answer.data();
            b.dataLength = answer.size();
            enet_socket_send(host->socket, &host->receivedAddress, &b, 1);
        } else {
            ++link->counters.dropped;
        }
        return 1;
    }
    long peer_index;
    if (!enet_would_take(host, peer_index)) {
        ++link->counters.dropped;
        return 1;
    }
    link->counters.bytes_received += n;
    if (link->peer && peer_index == link->peer - host->peers)
        link->last_heard = now(*link);
    return 0;
}

void on_connect(NetLink &link, ENetPeer *peer) {
    if (!link.hosting) {
        if (peer == link.peer) {
            configure_peer(peer);
            send_to(link, peer, hello(link));
        }
        return;
    }
    if (link.peer || link.state != LinkState::Waiting) {
        send_to(link, peer, refusal(RefuseReason::Full));
        enet_peer_disconnect_later(peer, LEFT_REFUSED);
        return;
    }
    link.peer = peer;
    link.last_heard = now(link);
    configure_peer(peer);
}

void on_hello(NetLink &link, const NetMessage &m) {
    if (link.state != LinkState::Waiting) {
        ++link.counters.dropped;
        return;
    }
    link.peer_version = m.game_version;
    if (m.protocol != NET_PROTOCOL_VERSION || m.game_version != game_version()) {
        send_to(link, link.peer, refusal(RefuseReason::Versions));
        enet_peer_disconnect_later(link.peer, LEFT_REFUSED);
        link.peer = nullptr;
        close_with(link, versions_differ(m));
        return;
    }
    // The host answers the joiner's hello with its own, so that a joiner that has heard it knows
    // the host has taken it: nothing the joiner sends from then on arrives at a host not ready.
    if (link.hosting)
        send_to(link, link.peer, hello(link));
    link.peer_kind = m.kind;
    link.state = LinkState::Connected;
    link.last_heard = now(link);
}

void on_refuse(NetLink &link, const NetMessage &m) {
    // Both sides see a difference of versions in the Hellos; the second word of it changes nothing.
    if (link.state == LinkState::Closed)
        return;
    close_with(link, m.reason == RefuseReason::Versions
                         ? versions_differ(m)
                         : "the game at " + link_peer_address(link) + " already has two players");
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
    switch (m.type) {
    case NetType::Hello:
        on_hello(link, m);
        return;
    case NetType::Refuse:
        on_refuse(link, m);
        return;
    case NetType::Bye:
        if (link.state == LinkState::Connected)
            close_with(link, "the other player left");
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

void on_disconnect(NetLink &link, ENetPeer *peer, uint32_t left) {
    // A refused player, or one let go before.
    if (peer != link.peer)
        return;
    link.peer = nullptr;
    if (link.state != LinkState::Connected)
        return;
    if (left == LEFT_BYE)
        close_with(link, "the other player left");
    else if (left == LEFT_REFUSED)
        close_with(link, "the other game refused the connection");
    else {
        link.state = LinkState::Lost;
        link.why = "the connection to the other player was lost";
    }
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

void lose(NetLink &link) {
    link.state = LinkState::Lost;
    link.why = "nothing heard from the other player for " +
               std::to_string(static_cast<int>(NET_LOST_SECONDS)) + " seconds";
    enet_peer_disconnect_now(link.peer, LEFT_LOST);
    link.peer = nullptr;
}

void check_silence(NetLink &link) {
    if (!link.peer || now(link) - link.last_heard < NET_LOST_SECONDS)
        return;
    if (link.state == LinkState::Connected) {
        lose(link);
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

// A link with nothing open, keeping only the clock it was given; one still open is closed first,
// so that hosting again does not find its own old socket on the port.
void reset(NetLink &link) {
    if (link.host)
        link_close(link);
    double (*clock)() = link.clock;
    link = NetLink{};
    link.clock = clock;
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
    link.last_heard = now(link);
    return true;
}

bool link_join(NetLink &link, const std::string &host, uint16_t port, uint8_t our_kind,
               std::string &error) {
    start_enet();
    reset(link);
    ENetAddress address;
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        error = "cannot find the host \"" + host + "\"";
        return false;
    }
    address.port = port;
    errno = 0;
    link.host = open_host(nullptr, 1);
    if (!link.host) {
        error = std::string("cannot open a UDP socket: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    link.our_kind = our_kind;
    link.state = LinkState::Waiting;
    link.peer = enet_host_connect(link.host, &address, CHANNELS, 0);
    if (link.peer)
        set_timeout(link.peer);
    const double start = now(link);
    link.last_heard = start;
    for (int slice = 0; slice < JOIN_SLICES && link.peer && link.state == LinkState::Waiting &&
                        now(link) - start < NET_LOST_SECONDS;
         ++slice)
        service(link, JOIN_SLICE_MS);
    if (link.state == LinkState::Connected)
        return true;
    error = link.state == LinkState::Closed && !link.why.empty()
                ? link.why
                : "no game at " + host + ":" + std::to_string(port);
    if (link.peer)
        enet_peer_disconnect_now(link.peer, LEFT_REFUSED);
    destroy(link);
    link.state = LinkState::Closed;
    link.why = error;
    return false;
}

bool link_find_game(uint16_t port, double seconds, std::string &host, std::string &error) {
    start_enet();
    error = "no game found on the local network (UDP port " + std::to_string(port) + ")";
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) {
        error = std::string("cannot open a UDP socket: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);

    // The whole network's broadcast address, which goes out by the default route alone, and each
    // interface's own, which reaches a network beside it too.
    std::vector<uint32_t> targets = {ENET_HOST_BROADCAST};
    for (const LocalAddress &a : local_ipv4()) {
        // An interface with no mask has no network to broadcast to.
        if (!a.broadcast || a.mask == 0 || targets.size() >= SEARCH_TARGETS_MAX)
            continue;
        // The network's broadcast address is the interface's with every bit outside the mask
        // set: reckoned rather than read, since an address given without one reads as the
        // interface's own.
        const uint32_t b = a.address | ~a.mask;
        if (std::find(targets.begin(), targets.end(), b) == targets.end())
            targets.push_back(b);
    }

    const std::vector<uint8_t> query = search_datagram(QUERY_MAGIC);
    const double start = steady_seconds();
    bool found = false;
    for (int round = 0; round < SEARCH_ROUNDS_MAX && !found; ++round) {
        const double round_start = start + round * SEARCH_REPEAT_SECONDS;
        if (round_start - start >= seconds)
            break;
        for (uint32_t target : targets) {
            ENetAddress to;
            to.host = target;
            to.port = port;
            ENetBuffer b;
            b.data = const_cast<uint8_t *>(query.data());
            b.dataLength = query.size();
            enet_socket_send(socket, &to, &b, 1);
        }
        const double round_end = std::min(round_start + SEARCH_REPEAT_SECONDS, start + seconds);
        // Every answer of this round is read; a round ends on time whatever else arrives.
        for (int reads = 0; reads < 64 && !found; ++reads) {
            const double left = round_end - steady_seconds();
            if (left <= 0)
                break;
            enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
            if (enet_socket_wait(socket, &wait, static_cast<enet_uint32>(left * 1000) + 1) != 0 ||
                !(wait & ENET_SOCKET_WAIT_RECEIVE))
                continue;
            uint8_t answer[64];
            ENetBuffer b;
            b.data = answer;
            b.dataLength = sizeof answer;
            ENetAddress from;
            const int got = enet_socket_receive(socket, &from, &b, 1);
            if (got > 0 && is_search(answer, static_cast<size_t>(got), ANSWER_MAGIC) &&
                from.port == port) {
                char ip[INET_ADDRSTRLEN];
                if (enet_address_get_host_ip(&from, ip, sizeof ip) == 0) {
                    host = ip;
                    found = true;
                }
            }
        }
    }
    enet_socket_destroy(socket);
    if (found)
        error.clear();
    return found;
}

void link_service(NetLink &link) {
    if (link.host)
        service(link, 0);
}

bool link_receive(NetLink &link, NetMessage &m) {
    if (link.inbox.empty())
        return false;
    m = std::move(link.inbox.front());
    link.inbox.erase(link.inbox.begin());
    return true;
}

void link_send(NetLink &link, const NetMessage &m) {
    if (link.host && link.peer && link.state == LinkState::Connected)
        send_to(link, link.peer, m);
}

double link_silent_seconds(const NetLink &link) {
    if (!link.host || link.state == LinkState::Waiting)
        return 0;
    return std::max(0.0, now(link) - link.last_heard);
}

std::string link_peer_address(const NetLink &link) {
    return link.peer ? address_text(link.peer->address) : std::string();
}

std::vector<std::string> link_local_addresses() {
    std::vector<std::string> out;
    for (const LocalAddress &a : local_ipv4()) {
        char ip[INET_ADDRSTRLEN];
        in_addr in;
        in.s_addr = a.address;
        if (inet_ntop(AF_INET, &in, ip, sizeof ip) &&
            std::find(out.begin(), out.end(), ip) == out.end())
            out.push_back(ip);
    }
    return out;
}

void link_lose(NetLink &link) {
    if (link.host && link.peer && link.state == LinkState::Connected)
        lose(link);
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
    link.why.clear();
    link.peer_kind = 0;
    link.state = link.hosting ? LinkState::Waiting : LinkState::Closed;
}

void link_close(NetLink &link) {
    // Why the link closed stays for the caller to show, even when it closes it.
    const std::string why = link.why;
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
    link.why = why;
    link.inbox.clear();
}
