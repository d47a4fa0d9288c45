// A UDP relay on 127.0.0.1 that makes a bad network out of loopback, for the tests and the
// benchmarks of online play (this machine's kernel has no netem):
//
//   pellmarsh_udp_relay --listen PORT --to PORT [--seed S] [--latency MS] [--jitter MS]
//                       [--loss P] [--dup P] [--reorder P] --seconds N
//
// A client sends to 127.0.0.1:LISTEN; the relay forwards each datagram to 127.0.0.1:TO and what
// comes back to the client that spoke last. In each direction it holds every datagram back by
// LATENCY plus or minus JITTER, drops a share LOSS of them, sends a share DUP twice (each copy
// with a delay of its own) and holds a share REORDER back longer, so that those behind overtake
// it. Each direction draws from a generator of its own, seeded from S, so the same datagrams meet
// the same fate on every run. Once listening it prints one line; it stops after N seconds, on
// SIGINT or SIGTERM, or after RELAY_DATAGRAMS_MAX datagrams, and prints what it passed, dropped,
// duplicated and held back in each direction. It sends only to 127.0.0.1.
#include <arpa/inet.h>
#include <getopt.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How much more a reordered datagram is held back: at 45 datagrams a second the next two or
// three overtake it.
constexpr double REORDER_HOLD_MS = 50;
// Bounds on what one run may do.
constexpr long RELAY_DATAGRAMS_MAX = 1000000;
constexpr size_t RELAY_HELD_MAX = 10000;
constexpr int RELAY_SECONDS_MAX = 3600;
constexpr double RELAY_DELAY_MS_MAX = 10000;
constexpr int READS_PER_WAKE = 64;

volatile std::sig_atomic_t stop_requested = 0;
void on_stop(int) {
    stop_requested = 1;
}

struct Settings {
    int listen_port = 0;
    int to_port = 0;
    unsigned long seed = 1;
    double latency_ms = 0;
    double jitter_ms = 0;
    double loss = 0;
    double dup = 0;
    double reorder = 0;
    int seconds = 0;
};

// One way through the relay: its generator and its counts.
struct Direction {
    const char *name;
    std::mt19937_64 random;
    long in = 0, passed = 0, dropped = 0, duplicated = 0, held_back = 0;
};

struct Held {
    Clock::time_point due;
    long order;
    int direction;
    std::vector<uint8_t> bytes;
    bool operator>(const Held &o) const { return due != o.due ? due > o.due : order > o.order; }
};

void usage() {
    std::fprintf(stderr, "usage: pellmarsh_udp_relay --listen PORT --to PORT [--seed S] "
                         "[--latency MS] [--jitter MS] [--loss P] [--dup P] [--reorder P] "
                         "--seconds N\n");
}

bool number(const char *text, double low, double high, double &out) {
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    if (!end || end == text || *end || !(v >= low && v <= high))
        return false;
    out = v;
    return true;
}

bool parse(int argc, char **argv, Settings &s) {
    static const option OPTIONS[] = {
        {"listen", required_argument, nullptr, 'l'},  {"to", required_argument, nullptr, 't'},
        {"seed", required_argument, nullptr, 's'},    {"latency", required_argument, nullptr, 'L'},
        {"jitter", required_argument, nullptr, 'j'},  {"loss", required_argument, nullptr, 'p'},
        {"dup", required_argument, nullptr, 'd'},     {"reorder", required_argument, nullptr, 'r'},
        {"seconds", required_argument, nullptr, 'n'}, {nullptr, 0, nullptr, 0}};
    int c;
    while ((c = getopt_long(argc, argv, "", OPTIONS, nullptr)) != -1) {
        double v = 0;
        bool ok = true;
        switch (c) {
        case 'l':
            ok = number(optarg, 1, 65535, v), s.listen_port = static_cast<int>(v);
            break;
        case 't':
            ok = number(optarg, 1, 65535, v), s.to_port = static_cast<int>(v);
            break;
        case 's':
            ok = number(optarg, 0, 4294967295.0, v), s.seed = static_cast<unsigned long>(v);
            break;
        case 'L':
            ok = number(optarg, 0, RELAY_DELAY_MS_MAX, s.latency_ms);
            break;
        case 'j':
            ok = number(optarg, 0, RELAY_DELAY_MS_MAX, s.jitter_ms);
            break;
        case 'p':
            ok = number(optarg, 0, 1, s.loss);
            break;
        case 'd':
            ok = number(optarg, 0, 1, s.dup);
            break;
        case 'r':
            ok = number(optarg, 0, 1, s.reorder);
            break;
        case 'n':
            ok = number(optarg, 1, RELAY_SECONDS_MAX, v), s.seconds = static_cast<int>(v);
            break;
        default:
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "pellmarsh_udp_relay: bad value '%s'\n", optarg);
            return false;
        }
    }
    return optind == argc && s.listen_port && s.to_port && s.seconds;
}

int loopback_socket(int port) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        std::fprintf(stderr, "pellmarsh_udp_relay: cannot bind 127.0.0.1:%d: %s\n", port,
                     std::strerror(errno));
        std::exit(1);
    }
    return fd;
}

bool is_loopback(const sockaddr_in &a) {
    return (ntohl(a.sin_addr.s_addr) >> 24) == 127;
}

} // namespace

int main(int argc, char **argv) {
    Settings s;
    if (!parse(argc, argv, s)) {
        usage();
        return 2;
    }
    std::signal(SIGINT, on_stop);
    std::signal(SIGTERM, on_stop);

    // Index 0 carries the client's datagrams to the server, 1 the server's back.
    const int client_side = loopback_socket(s.listen_port);
    const int server_side = loopback_socket(0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(s.to_port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in client{};
    bool client_known = false;

    Direction directions[2] = {{"client to server", std::mt19937_64(s.seed * 2 + 1)},
                               {"server to client", std::mt19937_64(s.seed * 2 + 2)}};
    std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held;
    long order = 0, datagrams = 0;

    std::printf("relaying 127.0.0.1:%d to 127.0.0.1:%d\n", s.listen_port, s.to_port);
    std::fflush(stdout);

    const Clock::time_point end = Clock::now() + std::chrono::seconds(s.seconds);
    auto after_ms = [](double ms) {
        return Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
    };
    while (!stop_requested && datagrams < RELAY_DATAGRAMS_MAX) {
        const Clock::time_point now = Clock::now();
        if (now >= end)
            break;
        // Send what is due.
        while (!held.empty() && held.top().due <= now) {
            const Held &h = held.top();
            if (h.direction == 0)
                sendto(server_side, h.bytes.data(), h.bytes.size(), 0,
                       reinterpret_cast<const sockaddr *>(&server), sizeof server);
            else if (client_known)
                sendto(client_side, h.bytes.data(), h.bytes.size(), 0,
                       reinterpret_cast<const sockaddr *>(&client), sizeof client);
            ++directions[h.direction].passed;
            held.pop();
        }
        // Wait for a datagram, the next one due, or the end.
        Clock::time_point wake = end;
        if (!held.empty())
            wake = std::min(wake, held.top().due);
        const long wait_us = std::max<long>(
            0, std::chrono::duration_cast<std::chrono::microseconds>(wake - Clock::now()).count());
        pollfd fds[2] = {{client_side, POLLIN, 0}, {server_side, POLLIN, 0}};
        const timespec timeout = {wait_us / 1000000, (wait_us % 1000000) * 1000};
        if (ppoll(fds, 2, &timeout, nullptr) <= 0)
            continue;
        for (int d = 0; d < 2; ++d) {
            for (int r = 0; r < READS_PER_WAKE && (fds[d].revents & POLLIN); ++r) {
                uint8_t buffer[65536];
                sockaddr_in from{};
                socklen_t size = sizeof from;
                const ssize_t n =
                    recvfrom(d == 0 ? client_side : server_side, buffer, sizeof buffer, 0,
                             reinterpret_cast<sockaddr *>(&from), &size);
                if (n < 0)
                    break;
                // Only the server's answers come back, and only a client on this machine is one.
                if (d == 0 ? !is_loopback(from)
                           : from.sin_port != server.sin_port || !is_loopback(from))
                    continue;
                if (d == 0) {
                    client = from;
                    client_known = true;
                }
                Direction &dir = directions[d];
                ++dir.in;
                ++datagrams;
                // Every datagram draws the same four numbers, whatever becomes of it, so that
                // each one's fate hangs on its place in the stream alone.
                std::uniform_real_distribution<double> unit(0, 1);
                const double lose = unit(dir.random), twice = unit(dir.random),
                             late = unit(dir.random);
                const double spread[2] = {unit(dir.random), unit(dir.random)};
                if (lose < s.loss || held.size() >= RELAY_HELD_MAX) {
                    ++dir.dropped;
                    continue;
                }
                const int copies = twice < s.dup ? 2 : 1;
                if (copies == 2)
                    ++dir.duplicated;
                const bool hold_back = late < s.reorder;
                if (hold_back)
                    ++dir.held_back;
                for (int c = 0; c < copies; ++c) {
                    double delay = s.latency_ms + (2 * spread[c] - 1) * s.jitter_ms;
                    if (hold_back && c == 0)
                        delay += REORDER_HOLD_MS;
                    held.push({after_ms(std::max(0.0, delay)), order++, d,
                               std::vector<uint8_t>(buffer, buffer + n)});
                }
            }
        }
    }
    for (const Direction &d : directions)
        std::printf("%s: in %ld, passed %ld, dropped %ld, duplicated %ld, held back %ld\n", d.name,
                    d.in, d.passed, d.dropped, d.duplicated, d.held_back);
    std::printf("still held at the end: %zu\n", held.size());
    close(client_side);
    close(server_side);
    return 0;
}
