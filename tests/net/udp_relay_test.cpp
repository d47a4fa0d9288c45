// The relay of tests/net/udp_relay.cpp, driven as a program: a known stream of numbered
// datagrams through it to an echo and back, and the counts and delays it printed checked against
// what arrived; then the game's link through it, on a network that loses a datagram in ten.
// Everything here stays on 127.0.0.1.
#include "child_process.h"

#include "net/link.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <regex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int loopback_socket() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    return fd;
}

uint16_t port_of(int fd) {
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size);
    return ntohs(a.sin_port);
}

// A port nobody holds this moment.
uint16_t free_port() {
    const int fd = loopback_socket();
    const uint16_t port = port_of(fd);
    close(fd);
    return port;
}

void send_to(int fd, uint16_t port, const void *data, size_t size) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, data, size, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
}

struct Counts {
    long in = -1, passed = -1, dropped = -1, duplicated = -1, held_back = -1;
};

// The relay as a child process, from its ready line to its counts.
class Relay {
  public:
    explicit Relay(const std::vector<std::string> &options) : child_(args(options), STDOUT_FILENO) {
        // Listening once it says so.
        ready = child_.read_until("\n", 5000);
    }
    // Stops it and reads what it counted.
    void stop() {
        child_.stop(SIGTERM, 5000);
        const std::string &output = child_.output;
        const std::regex line("(client to server|server to client): in (\\d+), passed (\\d+), "
                              "dropped (\\d+), duplicated (\\d+), held back (\\d+)");
        for (std::sregex_iterator i(output.begin(), output.end(), line), end; i != end; ++i) {
            Counts &c = (*i)[1] == "client to server" ? to_server : to_client;
            c = {std::stol((*i)[2]), std::stol((*i)[3]), std::stol((*i)[4]), std::stol((*i)[5]),
                 std::stol((*i)[6])};
        }
    }

    const std::string &output() const { return child_.output; }

    bool ready = false;
    Counts to_server, to_client;

  private:
    static std::vector<std::string> args(const std::vector<std::string> &options) {
        std::vector<std::string> a = {PELLMARSH_UDP_RELAY};
        a.insert(a.end(), options.begin(), options.end());
        return a;
    }
    ChildProcess child_;
};

// What went through: the number each datagram carried, in the order each end got them, and each
// one's time there and back.
struct Trip {
    std::vector<uint32_t> at_echo, at_client;
    std::map<uint32_t, double> round_trip_ms;
};

// Sends `count` numbered datagrams `gap_ms` apart through the relay listening at `relay_port`
// to an echo on `echo`, and takes what comes back for a while after.
Trip push_through(int client, int echo, uint16_t relay_port, uint32_t count, int gap_ms) {
    Trip trip;
    std::vector<Clock::time_point> sent_at(count);
    const Clock::time_point start = Clock::now();
    uint32_t next = 0;
    Clock::time_point last_sent = start;
    while (ms_since(last_sent) < 400 || next < count) {
        if (next < count && ms_since(start) >= static_cast<double>(next) * gap_ms) {
            sent_at[next] = Clock::now();
            send_to(client, relay_port, &next, sizeof next);
            last_sent = sent_at[next];
            ++next;
        }
        pollfd p[2] = {{echo, POLLIN, 0}, {client, POLLIN, 0}};
        if (poll(p, 2, 1) <= 0)
            continue;
        uint32_t n;
        sockaddr_in from{};
        socklen_t size = sizeof from;
        if ((p[0].revents & POLLIN) &&
            recvfrom(echo, &n, sizeof n, 0, reinterpret_cast<sockaddr *>(&from), &size) ==
                sizeof n) {
            trip.at_echo.push_back(n);
            sendto(echo, &n, sizeof n, 0, reinterpret_cast<sockaddr *>(&from), size);
        }
        if ((p[1].revents & POLLIN) && recv(client, &n, sizeof n, 0) == sizeof n && n < count) {
            trip.at_client.push_back(n);
            trip.round_trip_ms.emplace(
                n, std::chrono::duration<double, std::milli>(Clock::now() - sent_at[n]).count());
        }
    }
    return trip;
}

bool in_order(const std::vector<uint32_t> &v) {
    return std::is_sorted(v.begin(), v.end());
}

class UdpRelay : public ::testing::Test {
  protected:
    void SetUp() override {
        client = loopback_socket();
        echo = loopback_socket();
        relay_port = free_port();
    }
    void TearDown() override {
        close(client);
        close(echo);
    }
    std::vector<std::string> options(const std::vector<std::string> &more) {
        std::vector<std::string> o = {"--listen",  std::to_string(relay_port),
                                      "--to",      std::to_string(port_of(echo)),
                                      "--seconds", "20"};
        o.insert(o.end(), more.begin(), more.end());
        return o;
    }
    int client = -1, echo = -1;
    uint16_t relay_port = 0;
};

TEST_F(UdpRelay, HoldsEveryDatagramBackByItsLatencyBothWays) {
    Relay relay(options({"--latency", "25"}));
    ASSERT_TRUE(relay.ready) << relay.output();
    const Trip trip = push_through(client, echo, relay_port, 40, 5);
    relay.stop();

    EXPECT_EQ(trip.at_client.size(), 40u);
    EXPECT_TRUE(in_order(trip.at_echo));
    EXPECT_TRUE(in_order(trip.at_client));
    std::vector<double> trips;
    for (const auto &t : trip.round_trip_ms)
        trips.push_back(t.second);
    std::sort(trips.begin(), trips.end());
    ASSERT_FALSE(trips.empty());
    // Never early; late only by what a loaded machine adds.
    EXPECT_GE(trips.front(), 2 * 25 - 1.0);
    EXPECT_LT(trips[trips.size() / 2], 2 * 25 + 30.0);
    for (const Counts &c : {relay.to_server, relay.to_client}) {
        EXPECT_EQ(c.in, 40);
        EXPECT_EQ(c.passed, 40);
        EXPECT_EQ(c.dropped, 0);
        EXPECT_EQ(c.duplicated, 0);
        EXPECT_EQ(c.held_back, 0);
    }
}

// With no jitter, only what it holds back comes out of order: those behind overtake it.
TEST_F(UdpRelay, HoldsSomeBackLongerSoThatOthersOvertakeThem) {
    Relay relay(options({"--latency", "10", "--reorder", "0.3"}));
    ASSERT_TRUE(relay.ready) << relay.output();
    const Trip trip = push_through(client, echo, relay_port, 60, 5);
    relay.stop();

    EXPECT_EQ(trip.at_echo.size(), 60u);
    EXPECT_FALSE(in_order(trip.at_echo));
    EXPECT_GT(relay.to_server.held_back, 0);
    EXPECT_EQ(relay.to_server.passed, 60);
}

TEST_F(UdpRelay, DropsDuplicatesAndReordersAsItsSeedSaysOnEveryRun) {
    const std::vector<std::string> bad = {"--seed", "11",  "--latency", "10",  "--jitter",  "5",
                                          "--loss", "0.2", "--dup",     "0.1", "--reorder", "0.2"};
    Counts first_to_server, first_to_client;
    for (int run = 0; run < 2; ++run) {
        Relay relay(options(bad));
        ASSERT_TRUE(relay.ready) << relay.output();
        const Trip trip = push_through(client, echo, relay_port, 200, 2);
        relay.stop();

        const Counts &up = relay.to_server, &down = relay.to_client;
        EXPECT_EQ(up.in, 200);
        EXPECT_EQ(up.passed, up.in - up.dropped + up.duplicated);
        EXPECT_EQ(static_cast<long>(trip.at_echo.size()), up.passed);
        EXPECT_EQ(down.in, up.passed);
        EXPECT_EQ(down.passed, down.in - down.dropped + down.duplicated);
        EXPECT_EQ(static_cast<long>(trip.at_client.size()), down.passed);
        // About the shares asked for (the seed fixes them; these bounds say they are shares).
        for (const Counts &c : {up, down}) {
            EXPECT_GT(c.dropped, c.in / 10) << c.dropped;
            EXPECT_LT(c.dropped, c.in * 3 / 10) << c.dropped;
            EXPECT_GT(c.duplicated, c.in / 30) << c.duplicated;
            EXPECT_LT(c.duplicated, c.in / 5) << c.duplicated;
            EXPECT_GT(c.held_back, c.in / 10) << c.held_back;
        }
        // What was held back was overtaken; what was sent twice came twice.
        EXPECT_FALSE(in_order(trip.at_echo));
        std::vector<uint32_t> seen = trip.at_echo;
        std::sort(seen.begin(), seen.end());
        EXPECT_NE(std::adjacent_find(seen.begin(), seen.end()), seen.end());
        // Latency less jitter both ways is the least a trip takes.
        double fastest = 1e9;
        for (const auto &t : trip.round_trip_ms)
            fastest = std::min(fastest, t.second);
        EXPECT_GE(fastest, 2 * (10 - 5) - 1.0);

        if (run == 0) {
            first_to_server = up;
            first_to_client = down;
        } else {
            EXPECT_EQ(up.dropped, first_to_server.dropped);
            EXPECT_EQ(up.duplicated, first_to_server.duplicated);
            EXPECT_EQ(up.held_back, first_to_server.held_back);
            EXPECT_EQ(down.dropped, first_to_client.dropped);
            EXPECT_EQ(down.duplicated, first_to_client.duplicated);
        }
    }
}

TEST(UdpRelayOptions, RefusesWhatItCannotDo) {
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"--listen", "7000", "--to", "7001"},
             {"--listen", "7000", "--to", "7001", "--seconds", "5", "--loss", "1.5"},
             {"--listen", "7000", "--to", "7001", "--seconds", "0"},
             {"--listen", "70000", "--to", "7001", "--seconds", "5"},
             {"--to", "7001", "--seconds", "5"}}) {
        Relay relay(args);
        EXPECT_FALSE(relay.ready) << relay.output();
    }
}

// The game's link through the relay at a datagram lost in ten, 20 ms each way: the reliable
// messages all arrive, in order; the Frames, sent as the game sends them, mostly.
TEST(UdpRelayLink, ReliableMessagesAllArriveInOrderThroughLoss) {
    NetLink host, joiner;
    std::string error;
    ASSERT_TRUE(link_host(host, 0, 0, error)) << error;
    const uint16_t relay_port = free_port();
    Relay relay({"--listen", std::to_string(relay_port), "--to",
                 std::to_string(host.host->address.port), "--seconds", "30", "--seed", "3",
                 "--latency", "20", "--jitter", "5", "--loss", "0.1"});
    ASSERT_TRUE(relay.ready) << relay.output();

    std::atomic<bool> done{false};
    bool joined = false;
    std::thread t([&] {
        joined = link_join(joiner, "127.0.0.1", relay_port, 0, error);
        done = true;
    });
    const Clock::time_point start = Clock::now();
    while (!done && ms_since(start) < 8000) {
        link_service(host);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t.join();
    ASSERT_TRUE(joined) << error;

    constexpr int HASHES = 30, FRAMES = 45;
    std::vector<int> hashes, frames;
    const Clock::time_point sending = Clock::now();
    int sent_frames = 0;
    while ((hashes.size() < HASHES || sent_frames < FRAMES) && ms_since(sending) < 6000) {
        // One tick: a Frames from the joiner and, for the first ones, a Hash from the host.
        if (ms_since(sending) >= sent_frames * 22.0 && sent_frames < FRAMES) {
            NetMessage f;
            f.type = NetType::Frames;
            f.match = 1;
            f.first_tick = static_cast<uint16_t>(sent_frames);
            f.frames.resize(1);
            link_send(joiner, f);
            if (sent_frames < HASHES) {
                NetMessage h;
                h.type = NetType::Hash;
                h.match = 1;
                h.tick = static_cast<uint16_t>(sent_frames);
                link_send(host, h);
            }
            ++sent_frames;
        }
        link_service(host);
        link_service(joiner);
        NetMessage m;
        while (link_receive(joiner, m))
            hashes.push_back(m.tick);
        while (link_receive(host, m))
            frames.push_back(m.first_tick);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<int> all(HASHES);
    for (int i = 0; i < HASHES; ++i)
        all[i] = i;
    EXPECT_EQ(hashes, all);
    EXPECT_GT(frames.size(), FRAMES / 2u);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_EQ(host.state, LinkState::Connected);
    EXPECT_EQ(joiner.state, LinkState::Connected);
    EXPECT_EQ(host.counters.dropped, 0u);
    link_close(joiner);
    link_close(host);
    // The network was as bad as asked.
    relay.stop();
    EXPECT_GT(relay.to_server.dropped, 0);
    EXPECT_GT(relay.to_client.dropped, 0);
}

} // namespace
