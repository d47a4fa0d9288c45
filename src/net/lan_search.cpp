#include "net/lan_search.h"

#include "core/bytes.h"
#include "net/enet_setup.h"
#include "net/protocol.h"
#include "shell/steady_clock.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

const uint8_t QUERY_MAGIC[8] = {'P', 'E', 'L', 'L', 'F', 'I', 'N', 'D'};
const uint8_t ANSWER_MAGIC[8] = {'P', 'E', 'L', 'L', 'H', 'E', 'R', 'E'};
constexpr size_t SEARCH_BYTES = sizeof QUERY_MAGIC + 2;
// The query goes out again this often while nothing answers, to at most this many addresses.
constexpr double SEARCH_REPEAT_SECONDS = 0.5;
constexpr int SEARCH_ROUNDS_MAX = 60;
constexpr size_t SEARCH_TARGETS_MAX = 8;
constexpr int SEARCH_READS_PER_STEP = 64;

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

bool is_search(const uint8_t *d, size_t n, const uint8_t (&magic)[8]) {
    return n == SEARCH_BYTES && std::memcmp(d, magic, sizeof magic) == 0;
}

// The interfaces as they were at most a second ago: a flood of queries asks the system for them
// once a second, not once a query.
constexpr double INTERFACES_KEPT_SECONDS = 1.0;
std::vector<LocalAddress> interfaces_kept;
double interfaces_asked = -1;
const std::vector<LocalAddress> &interfaces_now() {
    const double now = steady_seconds();
    if (interfaces_asked < 0 || now - interfaces_asked >= INTERFACES_KEPT_SECONDS) {
        interfaces_kept = local_ipv4();
        interfaces_asked = now;
    }
    return interfaces_kept;
}

} // namespace

bool is_local_source(uint32_t host) {
    // 127.0.0.0/8, in network order: this machine itself.
    if ((ntohl(host) >> 24) == 127)
        return true;
    for (const LocalAddress &a : interfaces_now())
        if (a.mask != 0 && (host & a.mask) == (a.address & a.mask))
            return true;
    return false;
}

bool is_search_query(const uint8_t *data, size_t size) {
    return is_search(data, size, QUERY_MAGIC);
}

std::vector<uint8_t> search_answer() {
    return search_datagram(ANSWER_MAGIC);
}

bool lan_search_start(LanSearch &s, uint16_t port, const std::vector<uint32_t> &targets,
                      double repeat, int rounds, std::string &error) {
    lan_search_stop(s);
    start_enet();
    const ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) {
        error = std::string("cannot open a UDP socket: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
    s.socket = socket;
    s.port = port;
    s.targets = targets;
    s.repeat = repeat;
    s.forget_after = 2.5 * repeat;
    s.rounds_left = rounds;
    s.next_query = -1;
    s.found.clear();
    return true;
}

void lan_search_step(LanSearch &s, double now) {
    if (s.socket == ENET_SOCKET_NULL)
        return;
    if (s.rounds_left > 0 && (s.next_query < 0 || now >= s.next_query)) {
        --s.rounds_left;
        s.next_query = now + s.repeat;
        const std::vector<uint8_t> query = search_datagram(QUERY_MAGIC);
        for (uint32_t target : s.targets) {
            ENetAddress to;
            to.host = target;
            to.port = s.port;
            ENetBuffer b;
            b.data = const_cast<uint8_t *>(query.data());
            b.dataLength = query.size();
            enet_socket_send(s.socket, &to, &b, 1);
        }
    }
    // A flood of datagrams at the socket is read a few at a time, never all at once.
    for (int reads = 0; reads < SEARCH_READS_PER_STEP; ++reads) {
        uint8_t answer[64];
        ENetBuffer b;
        b.data = answer;
        b.dataLength = sizeof answer;
        ENetAddress from;
        const int got = enet_socket_receive(s.socket, &from, &b, 1);
        if (got <= 0)
            break;
        if (!is_search(answer, static_cast<size_t>(got), ANSWER_MAGIC) || from.port != s.port)
            continue;
        const auto known = std::find_if(s.found.begin(), s.found.end(),
                                        [&](const FoundGame &g) { return g.host == from.host; });
        if (known != s.found.end())
            known->last_heard = now;
        else
            s.found.push_back({from.host, now});
    }
    s.found.erase(
        std::remove_if(s.found.begin(), s.found.end(),
                       [&](const FoundGame &g) { return now - g.last_heard > s.forget_after; }),
        s.found.end());
}

void lan_search_wait(LanSearch &s, double seconds) {
    if (s.socket == ENET_SOCKET_NULL || seconds <= 0)
        return;
    enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(s.socket, &wait, static_cast<enet_uint32>(seconds * 1000) + 1);
}

bool lan_search_asking(const LanSearch &s) {
    return s.socket != ENET_SOCKET_NULL && s.rounds_left > 0;
}

void lan_search_stop(LanSearch &s) {
    if (s.socket != ENET_SOCKET_NULL)
        enet_socket_destroy(s.socket);
    s.socket = ENET_SOCKET_NULL;
    s.rounds_left = 0;
}

std::vector<uint32_t> lan_search_targets() {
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
    return targets;
}

namespace {

// Asks the targets, again every half second, and gives the address of the first game that
// answers from the port within `seconds`.
bool ask(const std::vector<uint32_t> &targets, uint16_t port, double seconds, std::string &host,
         std::string &error) {
    LanSearch s;
    if (!lan_search_start(s, port, targets, SEARCH_REPEAT_SECONDS, SEARCH_ROUNDS_MAX, error))
        return false;
    const double start = steady_seconds();
    // Each wait ends at an answer or at the next query, so that this many passes outlast the
    // rounds even under a flood.
    for (int pass = 0; pass < SEARCH_ROUNDS_MAX * SEARCH_READS_PER_STEP; ++pass) {
        const double now = steady_seconds();
        if (now - start >= seconds)
            break;
        lan_search_step(s, now);
        if (!s.found.empty())
            break;
        lan_search_wait(s, std::min(start + seconds, s.next_query) - now);
    }
    const bool found = !s.found.empty();
    if (found) {
        host = ip_text(s.found.front().host);
        error.clear();
    }
    lan_search_stop(s);
    return found;
}

} // namespace

bool link_find_game(uint16_t port, double seconds, std::string &host, std::string &error) {
    error = "no game found on the local network (UDP port " + std::to_string(port) + ")";
    return ask(lan_search_targets(), port, seconds, host, error);
}

bool link_ask_game(uint32_t address, uint16_t port, double seconds, std::string &error) {
    error = "no game answers at " + address_text(address, port);
    std::string host;
    return ask({address}, port, seconds, host, error);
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
