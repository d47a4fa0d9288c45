// The lobby's capacity, measured on the real program over loopback: rooms held and the memory
// they take, code look-ups answered a second, and matches relayed at once with the delay each
// datagram spends in the lobby. One socket of the bench speaks for every player, each from an
// address of its own in 127.0.0.0/8 (IP_PKTINFO sets a datagram's source), so that the lobby
// sees as many players as there are addresses. Every phase is bounded in count and in time.
//   pellmarsh_bench_lobby LOBBY_PROGRAM [ROOMS [LOOKUPS [MATCHES [SECONDS]]]]
// prints "name value" lines: lobby_rooms, lobby_rooms_mb, lobby_lookups_per_second,
// lobby_relay_matches, lobby_relay_p99_ms, lobby_relay_lost_percent, lobby_relay_cpu_percent.
#include "child_process.h"

#include "net/lobby_protocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <unordered_map>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}
int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The player numbered `i` of a phase's block of 127.0.0.0/8 (`block` its second byte).
uint32_t player(int block, int i) {
    return htonl(0x7f000000u | static_cast<uint32_t>(block) << 16 | static_cast<uint32_t>(i + 1));
}

class Bench {
  public:
    explicit Bench(NetAddress lobby) : lobby_(lobby) {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int on = 1, size = 16 << 20;
        setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        // Root may go past the system's limit on buffers, which a burst of answers fills.
        if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~Bench() { close(fd_); }

    // Sends to the lobby from `source` (an address of 127.0.0.0/8, this socket's port).
    bool send(uint32_t source, const uint8_t *d, size_t size) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = lobby_.host;
        to.sin_port = htons(lobby_.port);
        iovec v = {const_cast<uint8_t *>(d), size};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
        msghdr m{};
        m.msg_name = &to;
        m.msg_namelen = sizeof to;
        m.msg_iov = &v;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&m);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst.s_addr = source;
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
        return sendmsg(fd_, &m, 0) == static_cast<ssize_t>(size);
    }
    bool send(uint32_t source, const LobbyMessage &m) {
        lobby_encode_into(m, bytes_);
        return send(source, bytes_.data(), bytes_.size());
    }
    // The next datagram that has come, with the address it was sent to; waits `wait_ms` at most.
    bool receive(std::vector<uint8_t> &d, uint32_t &to, int wait_ms) {
        pollfd p = {fd_, POLLIN, 0};
        // Without a wait the socket itself says whether anything came: one call, not two.
        if (wait_ms > 0 && poll(&p, 1, wait_ms) <= 0)
            return false;
        uint8_t buffer[2048];
        iovec v = {buffer, sizeof buffer};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr m{};
        m.msg_iov = &v;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd_, &m, 0);
        if (n < 0)
            return false;
        to = 0;
        for (cmsghdr *c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                to = info.ipi_addr.s_addr;
            }
        d.assign(buffer, buffer + n);
        return true;
    }
    bool message(LobbyMessage &m, uint32_t &to, int wait_ms) {
        std::vector<uint8_t> d;
        std::string error;
        return receive(d, to, wait_ms) &&
               lobby_decode(d.data(), d.size(), m, error) == LobbyDecode::Ok;
    }

    uint16_t port = 0;

  private:
    NetAddress lobby_;
    int fd_ = -1;
    std::vector<uint8_t> bytes_;
};

// Sends `count` requests, request(i) from source(i), keeping at most a window of them
// unanswered, and takes each answer; gives the answers taken. A request whose answer was lost
// frees its place after a moment, so that the phase never stalls.
template <class Request, class Answer>
long windowed(Bench &b, ChildProcess &lobby, int count, double seconds, Request request,
              Answer answer) {
    constexpr int WINDOW = 256;
    const Clock::time_point start = Clock::now();
    Clock::time_point progress = start;
    long sent = 0, answered = 0, given_up = 0;
    while (answered + given_up < count && seconds_since(start) < seconds) {
        // The lobby logs every room it opens.
        lobby.drain();
        while (sent < count && sent - answered - given_up < WINDOW)
            request(static_cast<int>(sent++));
        LobbyMessage m;
        uint32_t to;
        if (b.message(m, to, 1)) {
            if (answer(m, to)) {
                ++answered;
                progress = Clock::now();
            }
        } else if (seconds_since(progress) > 0.05) {
            given_up = sent - answered;
            progress = Clock::now();
        }
    }
    return answered;
}

// VmRSS or the processor time of a process, from /proc.
long resident_kb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}
double cpu_seconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The fields after the program's name, which is in parentheses.
    std::istringstream rest(all.substr(all.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stol(field);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Room {
    RoomCode code;
    uint64_t ticket;
};

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pellmarsh_bench_lobby LOBBY [ROOMS [LOOKUPS [MATCHES "
                             "[SECONDS]]]]\n");
        return 2;
    }
    const int rooms = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 200000) : 100000;
    const int lookups = argc > 3 ? std::clamp(std::atoi(argv[3]), 1, 500000) : 100000;
    const int matches = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, 4000) : 1000;
    const double seconds = argc > 5 ? std::clamp(std::atof(argv[5]), 1.0, 60.0) : 5;

    ChildProcess lobby({argv[1], "--port=0"}, STDERR_FILENO);
    std::smatch found;
    if (!lobby.read_until("\n", 5000) ||
        !std::regex_search(lobby.output, found, std::regex("listening on UDP port (\\d+)"))) {
        std::fprintf(stderr, "bench: the lobby did not start: %s\n", lobby.output.c_str());
        return 1;
    }
    const NetAddress at = {htonl(INADDR_LOOPBACK), static_cast<uint16_t>(std::stoi(found[1]))};
    Bench b(at);

    // Rooms: a Register from each of `rooms` hosts, then the lobby's memory.
    LobbyMessage reg;
    reg.type = LobbyType::Register;
    const Clock::time_point opening = Clock::now();
    const long held = windowed(
        b, lobby, rooms, 60, [&](int i) { b.send(player(16, i), reg); },
        [](const LobbyMessage &m, uint32_t) { return m.type == LobbyType::CodeGiven; });
    std::printf("lobby_rooms %ld\n", held);
    std::printf("lobby_rooms_mb %.1f\n", resident_kb(lobby.pid()) / 1024.0);
    std::printf("lobby_rooms_per_second %.0f\n", held / seconds_since(opening));

    // Look-ups: codes given by as many addresses, each answered; unknown codes, which cost the
    // lobby the most (a strike to keep for each address).
    LobbyMessage join;
    join.type = LobbyType::Join;
    const Clock::time_point looking = Clock::now();
    const long answered = windowed(
        b, lobby, lookups, 30,
        [&](int i) {
            join.code.number = static_cast<uint32_t>(i) * 7919u % ROOM_CODE_COUNT;
            b.send(player(64 + i / 60000, i % 60000), join);
        },
        [](const LobbyMessage &m, uint32_t) {
            return m.type == LobbyType::Refused || m.type == LobbyType::Introduce;
        });
    std::printf("lobby_lookups_per_second %.0f\n", answered / seconds_since(looking));

    // Matches: a room made, joined and relayed for each, from hosts and joiners of their own.
    std::unordered_map<uint32_t, Room> by_host;
    windowed(
        b, lobby, matches, 30, [&](int i) { b.send(player(128, i), reg); },
        [&](const LobbyMessage &m, uint32_t to) {
            if (m.type != LobbyType::CodeGiven)
                return false;
            by_host[to] = {m.code, m.ticket};
            return true;
        });
    windowed(
        b, lobby, matches, 30,
        [&](int i) {
            join.code = by_host[player(128, i)].code;
            b.send(player(129, i), join);
        },
        [](const LobbyMessage &m, uint32_t) { return m.type == LobbyType::Introduce; });
    LobbyMessage ask;
    ask.type = LobbyType::RelayRequest;
    const long relayed = windowed(
        b, lobby, 2 * matches, 30,
        [&](int i) {
            const Room &r = by_host[player(128, i / 2)];
            ask.code = r.code;
            ask.ticket = r.ticket;
            b.send(player(i % 2 ? 129 : 128, i / 2), ask);
        },
        [](const LobbyMessage &m, uint32_t) { return m.type == LobbyType::RelayReady; });
    // Both RelayReady of a room come once its second side asks: two per match.
    std::printf("lobby_relay_matches %ld\n", relayed / 2);

    // Each side of each match sends what a match sends, 45 datagrams of 29 bytes a second, at an
    // even spread over the period; the lobby's forwarding of each is timed from the datagram's
    // own send time.
    constexpr double PERIOD = 1.0 / 45;
    constexpr size_t DATAGRAM = 29;
    const int senders = 2 * matches;
    std::vector<double> delays;
    delays.reserve(static_cast<size_t>(seconds / PERIOD * senders) + 16);
    uint8_t d[DATAGRAM] = {};
    long sent = 0;
    const double cpu_before = cpu_seconds(lobby.pid());
    const Clock::time_point relaying = Clock::now();
    const int64_t start_ns = now_ns();
    while (seconds_since(relaying) < seconds + 0.2) {
        lobby.drain();
        const double t = seconds_since(relaying);
        const long due = t < seconds ? static_cast<long>(t / PERIOD * senders) : sent;
        for (; sent < due; ++sent) {
            const int s = static_cast<int>(sent % senders);
            const int64_t ns = now_ns();
            std::memcpy(d + 2, &ns, sizeof ns);
            b.send(player(s % 2 ? 129 : 128, s / 2), d, sizeof d);
        }
        std::vector<uint8_t> got;
        uint32_t to;
        for (int n = 0; n < 4096 && b.receive(got, to, 0); ++n) {
            int64_t ns;
            if (got.size() != DATAGRAM)
                continue;
            std::memcpy(&ns, got.data() + 2, sizeof ns);
            if (ns >= start_ns)
                delays.push_back(static_cast<double>(now_ns() - ns) / 1e6);
        }
    }
    const double cpu = cpu_seconds(lobby.pid()) - cpu_before;
    std::sort(delays.begin(), delays.end());
    const double p99 = delays.empty() ? -1 : delays[delays.size() * 99 / 100];
    std::printf("lobby_relay_p99_ms %.3f\n", p99);
    std::printf("lobby_relay_median_ms %.3f\n", delays.empty() ? -1 : delays[delays.size() / 2]);
    std::printf("lobby_relay_lost_percent %.2f\n",
                sent ? 100.0 * (1.0 - static_cast<double>(delays.size()) / sent) : 100.0);
    std::printf("lobby_relay_cpu_percent %.0f\n", 100 * cpu / seconds_since(relaying));
    const int status = lobby.stop(SIGTERM, 5000);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
