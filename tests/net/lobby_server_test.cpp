// The real pellmarsh-lobby on 127.0.0.1: its command line; a room opened, joined and refused by
// datagrams from plain sockets; two games' lobby clients joined through it directly, and through
// its relay where their own datagrams to each other are dropped; a clean end on SIGTERM and
// SIGINT with one line per room and the players' addresses only when asked. Everything here
// stays on 127.0.0.1, and every wait is bounded.
#include "child_process.h"

#include "net/lobby_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <regex>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The host is kept in network byte order and the port in the machine's own, the form in which
// Socket fills in `at` and `from`, so addresses from either place can be compared directly.
NetAddress loopback(uint16_t port) {
    return NetAddress{htonl(INADDR_LOOPBACK), port};
}

// A UDP socket on 127.0.0.1 and a port of its own.
class Socket {
  public:
    // The zeroed sin_port asks the kernel for any free port; getsockname then reads back which one
    // it gave, so `at` is known before anything is sent.
    Socket() {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t size = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &size);
        at = loopback(ntohs(a.sin_port));
    }
    // The object owns its descriptor: hold it in place and reach it by reference or pointer, since
    // a copy would close the same one twice.
    ~Socket() { close(fd_); }
    void send(const NetAddress &to, const uint8_t *d, size_t n) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Copied as it stands, being in network order already; only the port needs converting.
        a.sin_addr.s_addr = to.host;
        a.sin_port = htons(to.port);
        sendto(fd_, d, n, 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    void send(const NetAddress &to, const std::vector<uint8_t> &b) { send(to, b.data(), b.size()); }
    // The next datagram within `timeout_ms`; false if none came.
    bool receive(std::vector<uint8_t> &bytes, NetAddress &from, int timeout_ms) {
        // Polling first is what bounds the wait, as recvfrom on this blocking socket could
        // otherwise hang the test. A timeout and a poll error both give false.
        pollfd p = {fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0)
            return false;
        uint8_t buffer[2048];
        sockaddr_in a{};
        socklen_t size = sizeof a;
        const ssize_t n =
            recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&a), &size);
        // Only a negative count is a failure; an empty datagram gives true with `bytes` empty.
        if (n < 0)
            return false;
        bytes.assign(buffer, buffer + n);
        from = {a.sin_addr.s_addr, ntohs(a.sin_port)};
        return true;
    }
    // The next message from the lobby, decoded.
    bool message(LobbyMessage &m, int timeout_ms = 2000) {
        // False means either that nothing came in time or that what came did not decode. One
        // datagram is used up in the second case, and the sender's address is not passed on.
        std::vector<uint8_t> b;
        NetAddress from;
        std::string error;
        return receive(b, from, timeout_ms) &&
               lobby_decode(b.data(), b.size(), m, error) == LobbyDecode::Ok;
    }
    NetAddress at;

  private:
    int fd_ = -1;
};

// The program, listening on a free port of 127.0.0.1 once it says which.
class LobbyProgram {
  public:
    explicit LobbyProgram(std::vector<std::string> options = {}) : child_(args(options), 2) {
        // The constructor returns only after the first line of standard error or 5 seconds, so a
        // test must check `ready` before it sends to `at`.
        ready = child_.read_until("\n", 5000);
        std::smatch m;
        if (ready &&
            std::regex_search(child_.output, m, std::regex("listening on UDP port (\\d+)")))
            at = loopback(static_cast<uint16_t>(std::stoi(m[1])));
        ready = ready && at.port != 0;
    }
    // Gives the wait status, not the exit code: take it apart with WIFEXITED and WEXITSTATUS.
    int stop(int sig) { return child_.stop(sig, 5000); }
    const std::string &log() const { return child_.output; }

    bool ready = false;
    NetAddress at;

  private:
    // `options` is a copy, so the insertion leaves the caller's list alone. {"--verbose"} becomes
    // the program's path, --port=0, --verbose.
    static std::vector<std::string> args(std::vector<std::string> options) {
        options.insert(options.begin(), {PELLMARSH_LOBBY, "--port=0"});
        return options;
    }
    ChildProcess child_;
};

TEST(LobbyProgram, AnswersItsCommandLine) {
    // `fd` is the stream on which `says` must appear: 1 for what was asked for, 2 for complaints,
    // which go with exit status 2.
    struct Case {
        std::vector<std::string> args;
        int fd;
        int status;
        const char *says;
    };
    const Case cases[] = {
        {{"--help"}, 1, 0, "Usage: pellmarsh-lobby [OPTION]..."},
        {{"--version"}, 1, 0, "pellmarsh-lobby "},
        {{"--port=7x"}, 2, 2, "pellmarsh-lobby: invalid port '7x'"},
        {{"--port=65536"}, 2, 2, "invalid port '65536'"},
        {{"--port"}, 2, 2, "option '--port' requires an argument"},
        {{"--verbose=yes"}, 2, 2, "option '--verbose' doesn't allow an argument"},
        {{"--rooms=5"}, 2, 2, "unrecognized option '--rooms'"},
        {{"7356"}, 2, 2, "unexpected argument '7356'"},
    };
    for (const Case &c : cases) {
        // Built by hand, because LobbyProgram would add --port=0 and wait for a listening line
        // that these runs are not meant to print.
        std::vector<std::string> args = {PELLMARSH_LOBBY};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ChildProcess p(args, c.fd);
        // Signal 0 stands for no signal: each of these runs should end by itself.
        const int status = p.stop(0, 5000);
        EXPECT_TRUE(WIFEXITED(status)) << c.args[0];
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args[0];
        EXPECT_NE(p.output.find(c.says), std::string::npos) << c.args[0] << ": " << p.output;
    }
}

TEST(LobbyProgram, OpensJoinsAndRefusesRoomsAndEndsCleanlyOnSigterm) {
    LobbyProgram lobby;
    ASSERT_TRUE(lobby.ready) << lobby.log();
    Socket host, joiner, third;
    LobbyMessage m;
    m.type = LobbyType::Register;
    host.send(lobby.at, lobby_encode(m));
    LobbyMessage given;
    ASSERT_TRUE(host.message(given));
    ASSERT_EQ(given.type, LobbyType::CodeGiven);
    // Nothing translates addresses on loopback, so the sender the lobby saw must be the very
    // address the socket is bound to.
    EXPECT_EQ(given.seen, host.at);

    // Garbage gets nothing; an unknown code its refusal; the room's code both introductions.
    third.send(lobby.at, {0xb7, 'P', 'M', 'L', 1, 3, 0});
    LobbyMessage join;
    join.type = LobbyType::Join;
    // Only one room is open, so any other number is unknown. The remainder keeps it in range:
    // after ROOM_CODE_COUNT - 1 comes 0.
    join.code.number = (given.code.number + 1) % ROOM_CODE_COUNT;
    third.send(lobby.at, lobby_encode(join));
    LobbyMessage answer;
    ASSERT_TRUE(third.message(answer));
    EXPECT_EQ(answer.type, LobbyType::Refused);
    EXPECT_EQ(answer.reason, LobbyRefusal::UnknownCode);
    join.code = given.code;
    joiner.send(lobby.at, lobby_encode(join));
    LobbyMessage to_joiner, to_host;
    ASSERT_TRUE(joiner.message(to_joiner));
    ASSERT_TRUE(host.message(to_host));
    EXPECT_EQ(to_joiner.type, LobbyType::Introduce);
    EXPECT_EQ(to_joiner.seen, host.at);
    EXPECT_EQ(to_host.seen, joiner.at);
    // The same code that let the joiner in is refused now, since the room already has its two
    // players.
    third.send(lobby.at, lobby_encode(join));
    ASSERT_TRUE(third.message(answer));
    EXPECT_EQ(answer.reason, LobbyRefusal::Full);
    // An answer to the garbage should have been read before the refusals above; this catches a
    // late one. Success means sitting out the whole wait, hence 200 ms and not the default 2000.
    EXPECT_FALSE(third.message(answer, 200)) << "the garbage was answered";

    const int status = lobby.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string code = room_code_text(given.code);
    EXPECT_NE(lobby.log().find("room " + code + " opened\n"), std::string::npos) << lobby.log();
    EXPECT_NE(lobby.log().find("room " + code + " joined\n"), std::string::npos) << lobby.log();
    // All three sockets share this host address, so one search covers every player. The listening
    // line is in the same log and must not name it either.
    EXPECT_EQ(lobby.log().find("127.0.0.1"), std::string::npos) << lobby.log();
    // Signal 15 is SIGTERM. A room that has been joined still counts as open.
    EXPECT_NE(lobby.log().find("stopped by signal 15 with 1 rooms open"), std::string::npos)
        << lobby.log();
}

// A game: its socket and its lobby client, and what else arrived (ENet's, in the game).
struct Game {
    Socket socket;
    LobbyClient client;
    std::vector<LobbyEvent> events;
    std::vector<std::vector<uint8_t>> raw;
    // Looks through everything kept since the start, so other events before or after do not
    // matter.
    bool has(LobbyEventType t) const {
        for (const LobbyEvent &e : events)
            if (e.type == t)
                return true;
        return false;
    }
};

// Both games' sockets and clocks, for `seconds` at most or until `done`.
void pump(Game &a, Game &b, double seconds, const std::function<bool()> &done) {
    const Clock::time_point start = Clock::now();
    while (!done() && seconds_since(start) < seconds) {
        for (Game *g : {&a, &b}) {
            std::vector<uint8_t> d;
            NetAddress from;
            // Seconds on the steady clock's own epoch, as in the test below: a client must be
            // given all its times on one scale.
            const double now =
                std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
            // An empty read waits 1 ms, which keeps the loop from spinning; the limit of 64 keeps
            // a busy socket from starving the other game.
            for (int n = 0; n < 64 && g->socket.receive(d, from, 1); ++n)
                if (!lobby_client_receive(g->client, d.data(), d.size(), from, now))
                    g->raw.push_back(d);
            // Ticked after the reads, so the client acts on what has just arrived, and before the
            // events are drained, so those the tick raises are collected in the same round.
            lobby_client_tick(g->client, now);
            LobbyEvent e;
            while (lobby_client_event(g->client, e))
                g->events.push_back(e);
        }
    }
}

TEST(LobbyProgram, JoinsTwoGamesDirectlyOrThroughItsRelay) {
    for (bool relayed : {false, true}) {
        LobbyProgram lobby({"--verbose"});
        ASSERT_TRUE(lobby.ready) << lobby.log();
        Game host, joiner;
        for (Game *g : {&host, &joiner}) {
            // Where relayed, the games' routers let nothing through from one to the other.
            g->client.send = [g, &lobby, relayed](const NetAddress &to, const uint8_t *d,
                                                  size_t n) {
                // A datagram dropped here is lost silently, as on a real network: the client is
                // not told.
                if (!relayed || to == lobby.at)
                    g->socket.send(to, d, n);
            };
        }
        const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        lobby_client_host(host.client, lobby.at, {host.socket.at}, now);
        pump(host, joiner, 3, [&] { return !host.events.empty(); });
        // An assertion that ends the test, because the next step reads events[0], which must
        // exist.
        ASSERT_TRUE(host.has(LobbyEventType::CodeArrived)) << relayed;
        lobby_client_join(joiner.client, lobby.at, host.events[0].code, {joiner.socket.at}, now);
        const LobbyEventType settled =
            relayed ? LobbyEventType::RelayReady : LobbyEventType::Direct;
        const Clock::time_point joining = Clock::now();
        pump(host, joiner, 6, [&] { return host.has(settled) && joiner.has(settled); });
        const double took = seconds_since(joining);
        EXPECT_TRUE(host.has(settled) && joiner.has(settled)) << relayed;
        // Direct play must settle quickly; the relayed limit leaves room for the direct attempt to
        // run out first. Both lie under the 6 seconds pumped, so a slow join is told from one that
        // never settles.
        EXPECT_LT(took, relayed ? 4.5 : 1.0) << relayed;
        if (relayed) {
            // The relay may be used only once the direct attempt has had its full time.
            EXPECT_GE(took, LOBBY_DIRECT_SECONDS);
            // ENet's datagrams, unchanged, each way through the lobby's address.
            const std::vector<uint8_t> one = {0x00, 0x00, 1, 2, 3}, two = {0x80, 0x00, 4};
            // Sent from the bare sockets, past the lobby clients and their filter. The two differ
            // in length and content, so a mix-up or an echo to the sender would show.
            host.socket.send(lobby.at, one);
            joiner.socket.send(lobby.at, two);
            pump(host, joiner, 2, [&] { return !host.raw.empty() && !joiner.raw.empty(); });
            // `raw` is never cleared, so equality with a single datagram also shows that the
            // client took every lobby message itself and that nothing came twice.
            EXPECT_EQ(joiner.raw, std::vector<std::vector<uint8_t>>{one});
            EXPECT_EQ(host.raw, std::vector<std::vector<uint8_t>>{two});
        }
        const int status = lobby.stop(SIGINT);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_NE(lobby.log().find("opened by " + net_address_text(host.socket.at)),
                  std::string::npos)
            << lobby.log();
        EXPECT_NE(lobby.log().find("joined by " + net_address_text(joiner.socket.at)),
                  std::string::npos)
            << lobby.log();
    }
}

} // namespace
