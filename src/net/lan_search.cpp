#include "net/lan_search.h"

#include "core/bytes.h"
#include "net/enet_setup.h"
#include "net/protocol.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

const uint8_t QUERY_MAGIC[8] = {'P', 'E', 'L', 'L', 'F', 'I', 'N', 'D'};
const uint8_t ANSWER_MAGIC[8] = {'P', 'E', 'L', 'L', 'H', 'E', 'R', 'E'};
constexpr size_t SEARCH_BYTES = sizeof QUERY_MAGIC + 2;
// The query goes out again this often while nothing answers, to at most this many addresses.
constexpr double SEARCH_REPEAT_SECONDS = 0.5;
constexpr int SEARCH_ROUNDS_MAX = 60;
constexpr size_t SEARCH_TARGETS_MAX = 8;

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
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

namespace {

// Sends the query to each target, again every half second, and gives the address of the first
// game that answers from the port within `seconds`.
bool ask(const std::vector<uint32_t> &targets, uint16_t port, double seconds, std::string &host,
         std::string &error) {
    start_enet();
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) {
        error = std::string("cannot open a UDP socket: ") + std::strerror(errno ? errno : EIO);
        return false;
    }
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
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

} // namespace

bool link_find_game(uint16_t port, double seconds, std::string &host, std::string &error) {
    error = "no game found on the local network (UDP port " + std::to_string(port) + ")";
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
    return ask(targets, port, seconds, host, error);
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
