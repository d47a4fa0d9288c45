// The link between two machines, as two links in one process on 127.0.0.1 (the joiner on a
// thread of its own while it waits, as the other machine would be): hello both ways and messages
// each way; another version refused on both sides; a third player refused while the first plays
// on; garbage at the port dropped and counted while messages still flow; Bye; five seconds of
// silence on a clock the test moves; and what joining or hosting says when it cannot. Nothing
// here sends anywhere but 127.0.0.1.
#include "net/link.h"

#include "core/version.h"
#include "net/joining.h"
#include "net/lan_search.h"
#include "screens/entry_list.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

uint16_t port_of(const NetLink &link) {
    return link.host->address.port;
}

void host_on_any_port(NetLink &link, uint8_t kind = 0) {
    std::string error;
    ASSERT_TRUE(link_host(link, 0, kind, error)) << error;
    ASSERT_NE(port_of(link), 0);
}

// Services the links until `done` holds, for two seconds at most.
bool pump(std::initializer_list<NetLink *> links, const std::function<bool()> &done) {
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (seconds_since(start) > 2.0)
            return false;
        for (NetLink *l : links)
            link_service(*l);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Services a link alone for a moment, so that what is on its way has arrived.
void settle(NetLink &link) {
    for (int i = 0; i < 50; ++i) {
        link_service(link);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Joins `joiner` to the game `host` holds while the host is serviced, as two machines would.
bool join(NetLink &host, NetLink &joiner, std::string &error, uint8_t kind = 0) {
    std::atomic<bool> done{false};
    bool joined = false;
    const uint16_t port = port_of(host);
    std::thread t([&] {
        joined = link_join(joiner, "127.0.0.1", port, kind, error);
        done = true;
    });
    const Clock::time_point start = Clock::now();
    while (!done && seconds_since(start) < 8.0) {
        link_service(host);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t.join();
    return joined;
}

// A host and a joiner that have said hello.
struct Pair {
    NetLink host, joiner;
    Pair() {
        host_on_any_port(host, 0);
        std::string error;
        EXPECT_TRUE(join(host, joiner, error, 2)) << error;
        // The host's hello answers the joiner's: a joiner that has it was taken already.
        EXPECT_EQ(host.state, LinkState::Connected);
    }
    ~Pair() {
        link_close(joiner);
        link_close(host);
    }
};

NetMessage message(NetType type) {
    NetMessage m;
    m.type = type;
    m.match = 1;
    return m;
}

// What the link has told since it was last asked, oldest first.
std::vector<LinkEvent> events_of(NetLink &link) {
    std::vector<LinkEvent> got;
    LinkEvent e;
    while (link_event(link, e))
        got.push_back(e);
    return got;
}

// The one event of the link's since it was last asked, which must be of this type.
LinkEvent only_event(NetLink &link, LinkEventType type) {
    const std::vector<LinkEvent> got = events_of(link);
    EXPECT_EQ(got.size(), 1u);
    if (got.empty())
        return {};
    EXPECT_EQ(static_cast<int>(got.back().type), static_cast<int>(type));
    return got.back();
}

// Everything received within a moment, in order.
std::vector<NetMessage> received(NetLink &to, NetLink &from, size_t expected) {
    std::vector<NetMessage> got;
    pump({&to, &from}, [&] {
        NetMessage m;
        while (link_receive(to, m))
            got.push_back(m);
        return got.size() >= expected;
    });
    return got;
}

TEST(NetLink, SaysHelloBothWaysAndCarriesMessagesEachWay) {
    Pair p;
    ASSERT_EQ(p.joiner.state, LinkState::Connected);
    ASSERT_EQ(p.host.state, LinkState::Connected);
    EXPECT_EQ(p.host.peer_kind, 2);
    EXPECT_EQ(p.joiner.peer_kind, 0);
    EXPECT_EQ(link_peer_address(p.joiner), "127.0.0.1:" + std::to_string(port_of(p.host)));
    EXPECT_EQ(link_peer_address(p.host).rfind("127.0.0.1:", 0), 0u);

    link_send(p.joiner, message(NetType::StartRequest));
    std::vector<NetMessage> at_host = received(p.host, p.joiner, 1);
    ASSERT_EQ(at_host.size(), 1u);
    EXPECT_EQ(at_host[0].type, NetType::StartRequest);

    NetMessage start = message(NetType::Start);
    start.layout[87] = 0x5a;
    start.kinds[0] = 0;
    start.kinds[1] = 2;
    start.input_delay = 3;
    NetMessage frames = message(NetType::Frames);
    frames.first_tick = 7;
    frames.frames.resize(2);
    frames.frames[1].controls.blast = true;
    NetMessage hash = message(NetType::Hash);
    hash.tick = 45;
    hash.hash = 0x1234567890abcdef;
    link_send(p.host, start);
    link_send(p.host, frames);
    link_send(p.host, hash);
    const std::vector<NetMessage> at_joiner = received(p.joiner, p.host, 3);
    ASSERT_EQ(at_joiner.size(), 3u);
    // The reliable ones keep their order; the Frames, on its own channel, may come anywhere.
    std::vector<NetType> reliable;
    for (const NetMessage &m : at_joiner) {
        if (m.type == NetType::Start) {
            EXPECT_EQ(m.layout[87], 0x5a);
            EXPECT_EQ(m.kinds[1], 2);
            EXPECT_EQ(m.input_delay, 3);
        } else if (m.type == NetType::Frames) {
            EXPECT_EQ(m.first_tick, 7);
            ASSERT_EQ(m.frames.size(), 2u);
            EXPECT_TRUE(m.frames[1].controls.blast);
        } else if (m.type == NetType::Hash) {
            EXPECT_EQ(m.hash, 0x1234567890abcdefu);
        }
        if (m.type != NetType::Frames)
            reliable.push_back(m.type);
    }
    EXPECT_EQ(reliable, (std::vector<NetType>{NetType::Start, NetType::Hash}));

    EXPECT_GT(p.host.counters.bytes_sent, 0u);
    EXPECT_GT(p.host.counters.bytes_received, 0u);
    EXPECT_GT(p.joiner.counters.bytes_sent, 0u);
    EXPECT_EQ(p.host.counters.dropped, 0u);
    EXPECT_EQ(p.joiner.counters.dropped, 0u);
}

// Only a host is asked to start and only a joiner told to; the other way is no message it can use.
TEST(NetLink, DropsAndCountsAMessageSentTheWrongWay) {
    Pair p;
    link_send(p.host, message(NetType::StartRequest));
    link_send(p.joiner, message(NetType::Start));
    link_send(p.host, message(NetType::Resume));
    EXPECT_EQ(received(p.joiner, p.host, 1).size(), 1u);
    ASSERT_TRUE(pump({&p.host, &p.joiner}, [&] {
        return p.joiner.counters.dropped == 1 && p.host.counters.dropped == 1;
    }));
    NetMessage m;
    EXPECT_FALSE(link_receive(p.host, m));
}

// An ENet host of the test's own that speaks this game's messages as it is told, to play another
// version of the game, or a client that sends what no game would.
struct RawEnet {
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    bool connected = false;
    std::vector<NetMessage> got;

    RawEnet() {
        enet_initialize();
        ENetAddress a;
        a.host = ENET_HOST_ANY;
        a.port = 0;
        host = enet_host_create(&a, 2, 2, 0, 0);
        if (host)
            host->checksum = enet_crc32;
    }
    ~RawEnet() {
        if (host)
            enet_host_destroy(host);
    }
    void connect(uint16_t port) {
        ENetAddress a;
        enet_address_set_host_ip(&a, "127.0.0.1");
        a.port = port;
        peer = enet_host_connect(host, &a, 2, 0);
    }
    void send(const NetMessage &m) {
        const std::vector<uint8_t> b = net_encode(m);
        enet_peer_send(peer, 0, enet_packet_create(b.data(), b.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }
    void service() {
        ENetEvent e;
        while (enet_host_service(host, &e, 0) > 0) {
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
                peer = e.peer;
                connected = true;
            } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                NetMessage m;
                std::string error;
                if (net_decode(e.packet->data, e.packet->dataLength, m, error))
                    got.push_back(m);
                enet_packet_destroy(e.packet);
            }
        }
    }
};

NetMessage hello_of(const std::string &version, uint16_t protocol) {
    NetMessage m;
    m.type = NetType::Hello;
    m.protocol = protocol;
    m.game_version = version;
    return m;
}

// Either difference is refused: another game's version, or the same version of another protocol
// (a build between releases).
const NetMessage OTHER_VERSION = hello_of("0.9.0", NET_PROTOCOL_VERSION);
const NetMessage OTHER_PROTOCOL = hello_of(game_version(), NET_PROTOCOL_VERSION + 1);

void expect_names_both_versions(const std::string &line, const NetMessage &other) {
    EXPECT_NE(line.find(std::string("pellmarsh ") + game_version() + " (protocol " +
                        std::to_string(NET_PROTOCOL_VERSION) + ")"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("pellmarsh " + other.game_version + " (protocol " +
                        std::to_string(other.protocol) + ")"),
              std::string::npos)
        << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(NetLink, HostRefusesAnotherVersionAndNamesBoth) {
    NetLink host;
    host_on_any_port(host);
    RawEnet other;
    other.connect(port_of(host));
    bool hello_sent = false;
    const bool refused = pump({&host}, [&] {
        other.service();
        if (other.connected && !hello_sent) {
            other.send(OTHER_VERSION);
            hello_sent = true;
        }
        return host.state == LinkState::Closed && !other.got.empty() &&
               other.got.back().type == NetType::Refuse;
    });
    ASSERT_TRUE(refused);
    const LinkEvent e = only_event(host, LinkEventType::Refused);
    EXPECT_TRUE(e.by_us);
    EXPECT_EQ(e.their_version, OTHER_VERSION.game_version);
    expect_names_both_versions(refusal_text(e), OTHER_VERSION);
    EXPECT_EQ(other.got.back().reason, RefuseReason::Versions);
    EXPECT_EQ(other.got.back().game_version, game_version());
    // Let go, the host waits for another player.
    link_drop_peer(host);
    EXPECT_EQ(host.state, LinkState::Waiting);
    link_close(host);
}

// A game of another version waiting to be joined: it says its hello once one connects.
struct OtherGame {
    RawEnet raw;
    NetMessage hello;
    uint16_t port = 0;
    bool hello_sent = false;
    explicit OtherGame(const NetMessage &h) : hello(h) {
        ENetAddress bound;
        if (raw.host && enet_socket_get_address(raw.host->socket, &bound) == 0)
            port = bound.port;
    }
    void service() {
        raw.service();
        if (raw.connected && !hello_sent) {
            raw.send(hello);
            hello_sent = true;
        }
    }
};

TEST(NetLink, JoinerRefusesAnotherVersionAndNamesBoth) {
    OtherGame other(OTHER_PROTOCOL);
    ASSERT_NE(other.port, 0);
    NetLink joiner;
    std::string error;
    std::atomic<bool> done{false};
    bool joined = true;
    std::thread t([&] {
        joined = link_join(joiner, "127.0.0.1", other.port, 0, error);
        done = true;
    });
    const Clock::time_point start = Clock::now();
    while ((!done || other.raw.got.size() < 2) && seconds_since(start) < 8.0) {
        other.service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t.join();
    EXPECT_FALSE(joined);
    expect_names_both_versions(error, OTHER_PROTOCOL);
    EXPECT_EQ(joiner.state, LinkState::Closed);
    // The joiner said hello, then refused in turn.
    const std::vector<NetMessage> &got = other.raw.got;
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].type, NetType::Hello);
    EXPECT_EQ(got[1].type, NetType::Refuse);
    EXPECT_EQ(got[1].reason, RefuseReason::Versions);
}

// A join on a screen, which has two lines of the field for why it failed, says the gist there and
// the whole line for standard error.
TEST(NetLink, AJoinRefusedForItsVersionSaysSoInTwoLines) {
    OtherGame other(OTHER_VERSION);
    ASSERT_NE(other.port, 0);
    NetLink link;
    Joining j;
    ASSERT_TRUE(join_by_address(j, link, "127.0.0.1", other.port, 0, 0));
    const Clock::time_point start = Clock::now();
    while (joining_on(j) && seconds_since(start) < 4.0) {
        other.service();
        joining_step(j, 1, 0);
    }
    ASSERT_EQ(j.phase, Joining::Phase::Failed);
    expect_names_both_versions(j.error, OTHER_VERSION);
    EXPECT_EQ(j.gist, std::string("the other game is pellmarsh 0.9.0, this one ") + game_version() +
                          ": both need the same version");
    EXPECT_LE(wrapped(j.gist).size(), 2u);
    EXPECT_EQ(link.host, nullptr);
}

TEST(NetLink, RefusesAThirdPlayerWhileTheFirstPlaysOn) {
    Pair p;
    NetLink third;
    std::string error;
    EXPECT_FALSE(join(p.host, third, error));
    EXPECT_EQ(error, "the game at 127.0.0.1:" + std::to_string(port_of(p.host)) +
                         " already has two players");
    EXPECT_EQ(p.host.state, LinkState::Connected);
    EXPECT_EQ(p.joiner.state, LinkState::Connected);
    link_send(p.host, message(NetType::Resume));
    EXPECT_EQ(received(p.joiner, p.host, 1).size(), 1u);
    link_send(p.joiner, message(NetType::Resume));
    EXPECT_EQ(received(p.host, p.joiner, 1).size(), 1u);
}

int udp_socket() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
    return s;
}

void send_udp(int s, uint16_t port, const std::vector<uint8_t> &d) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(s, d.data(), d.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
}

TEST(NetLink, DropsAndCountsGarbageAndMessagesStillFlow) {
    Pair p;
    const uint16_t port = port_of(p.host);
    const int s = udp_socket();
    uint64_t sent = 0;
    double slowest_pass = 0;

    // A flood of random datagrams, in bursts the socket's buffer holds, serviced between bursts.
    std::mt19937 random(7355);
    for (int burst = 0; burst < 20; ++burst) {
        for (int i = 0; i < 100; ++i, ++sent) {
            std::vector<uint8_t> d(1 + random() % 120);
            for (uint8_t &b : d)
                b = static_cast<uint8_t>(random());
            send_udp(s, port, d);
        }
        const Clock::time_point t = Clock::now();
        link_service(p.host);
        slowest_pass = std::max(slowest_pass, seconds_since(t));
    }
    // ENet headers cut short: its peer number alone, and with the time sent but no checksum.
    const std::vector<std::vector<uint8_t>> cut = {
        {0x00}, {0x00, 0x00}, {0x80, 0x00, 0x12, 0x34}, {0x8f, 0xff, 0, 0, 0, 0, 0}};
    for (const std::vector<uint8_t> &d : cut) {
        send_udp(s, port, d);
        ++sent;
    }
    // The peer's own header on a datagram from the peer's own address, damaged on the way: its
    // checksum no longer holds.
    std::vector<uint8_t> damaged = {
        static_cast<uint8_t>(0x80 | p.joiner.peer->outgoingSessionID << 4 |
                             p.joiner.peer->outgoingPeerID >> 8),
        static_cast<uint8_t>(p.joiner.peer->outgoingPeerID & 0xff), 0, 0, 0xde, 0xad, 0xbe, 0xef,
        // A reliable command carrying one byte: a Bye.
        6 | 0x80, 0, 0, 9, 0, 1, 8};
    ENetAddress host_address;
    enet_address_set_host_ip(&host_address, "127.0.0.1");
    host_address.port = port;
    ENetBuffer b;
    b.data = damaged.data();
    b.dataLength = damaged.size();
    enet_socket_send(p.joiner.host->socket, &host_address, &b, 1);
    ++sent;
    // Whole ENet packets from the player, but no message of this game, or none it can use now.
    const std::vector<std::vector<uint8_t>> bad_messages = {{0},
                                                            {42, 1, 2},
                                                            {6, 1, 0, 0, 0},
                                                            {5, 1, 0, 0, 0, 0, 0, 65},
                                                            {8, 8},
                                                            net_encode(OTHER_VERSION)};
    for (const std::vector<uint8_t> &m : bad_messages)
        enet_peer_send(p.joiner.peer, 0,
                       enet_packet_create(m.data(), m.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(p.joiner.host);
    sent += bad_messages.size();

    EXPECT_TRUE(pump({&p.host, &p.joiner}, [&] { return p.host.counters.dropped >= sent; }));
    link_send(p.joiner, message(NetType::Resume));
    const std::vector<NetMessage> got = received(p.host, p.joiner, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type, NetType::Resume);
    EXPECT_EQ(p.host.counters.dropped, sent);
    EXPECT_EQ(p.host.state, LinkState::Connected);
    // A pass over a burst of garbage costs little; a generous bound, for a loaded machine.
    EXPECT_LT(slowest_pass, 0.2);
    close(s);
}

TEST(NetLink, ByeClosesTheOtherSideAndTheHostWaitsForAnother) {
    Pair p;
    link_close(p.joiner);
    events_of(p.host);
    EXPECT_TRUE(pump({&p.host}, [&] { return p.host.state == LinkState::Closed; }));
    only_event(p.host, LinkEventType::Left);
    link_drop_peer(p.host);
    EXPECT_EQ(p.host.state, LinkState::Waiting);

    NetLink next;
    std::string error;
    ASSERT_TRUE(join(p.host, next, error)) << error;
    EXPECT_TRUE(pump({&p.host, &next}, [&] { return p.host.state == LinkState::Connected; }));
    EXPECT_EQ(only_event(p.host, LinkEventType::Joined).address, link_peer_address(p.host));
    // The host lets this one go in turn.
    link_drop_peer(p.host);
    EXPECT_TRUE(pump({&p.host, &next}, [&] { return next.state == LinkState::Closed; }));
    only_event(next, LinkEventType::Left);
    link_close(next);
}

// The test's clock: the machine's, plus what the test has moved it on by.
double moved_by = 0;
double moved_clock() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count() + moved_by;
}

// A host and a joiner on the test's clock, joined, with what was on its way arrived.
void join_on_moved_clock(NetLink &host, NetLink &joiner) {
    host.clock = moved_clock;
    joiner.clock = moved_clock;
    host_on_any_port(host);
    std::string error;
    ASSERT_TRUE(join(host, joiner, error)) << error;
    ASSERT_TRUE(pump({&host, &joiner}, [&] { return host.state == LinkState::Connected; }));
    settle(host);
}

TEST(NetLink, QuietAfterTwoSecondsAndLostAfterFive) {
    NetLink host, joiner;
    join_on_moved_clock(host, joiner);
    // From here the joiner says nothing, as a machine gone would.
    EXPECT_LT(link_silent_seconds(host), 2.0);

    moved_by += NET_QUIET_SECONDS + 0.5;
    link_service(host);
    EXPECT_GE(link_silent_seconds(host), NET_QUIET_SECONDS);
    EXPECT_EQ(host.state, LinkState::Connected);

    // A word from the joiner, and the silence is over.
    link_send(joiner, message(NetType::Resume));
    EXPECT_EQ(received(host, joiner, 1).size(), 1u);
    EXPECT_LT(link_silent_seconds(host), 0.5);
    settle(host);

    moved_by += NET_LOST_SECONDS + 0.5;
    link_service(host);
    EXPECT_EQ(host.state, LinkState::Lost);
    EXPECT_EQ(events_of(host).back().type, LinkEventType::Lost);
    // The joiner, as long without a word, is lost too.
    EXPECT_TRUE(pump({&joiner}, [&] { return joiner.state == LinkState::Lost; }));
    link_close(joiner);
    link_close(host);
}

// A machine whose game froze while its ENet still answers: between matches ENet's own traffic
// keeps it heard, during a match only the game's messages do, and it is lost after the same five
// seconds as a silent one. The joiner's ENet pings once a second of the host's moved clock.
TEST(NetLink, DuringAMatchOnlyTheGamesMessagesKeepTheOtherHeard) {
    const struct {
        bool in_match;
        // The second of silence, counted from 1, by which the host has lost the joiner; 0: never.
        int lost_by;
    } cases[] = {{false, 0}, {true, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in_match ? "in a match" : "on the menus");
        NetLink host, joiner;
        join_on_moved_clock(host, joiner);
        link_set_in_match(host, c.in_match);
        int lost_at = 0;
        for (int second = 1; second <= 7 && lost_at == 0; ++second) {
            enet_peer_ping(joiner.peer);
            enet_host_flush(joiner.host);
            settle(host);
            moved_by += 1.0;
            link_service(host);
            if (host.state == LinkState::Lost)
                lost_at = second;
        }
        EXPECT_EQ(lost_at, c.lost_by);
        link_close(joiner);
        link_close(host);
    }
}

// A connection that never says hello holds the host's one place for the link's five seconds, and
// no longer: a player after it is taken then.
TEST(NetLink, AConnectionThatNeverSaysHelloLosesItsPlaceAfterFiveSeconds) {
    NetLink host;
    host.clock = moved_clock;
    host_on_any_port(host);
    RawEnet mute;
    mute.connect(port_of(host));
    ASSERT_TRUE(pump({&host}, [&] {
        mute.service();
        return mute.connected && host.peer != nullptr;
    }));
    moved_by += NET_LOST_SECONDS - 0.5;
    link_service(host);
    EXPECT_NE(host.peer, nullptr) << "not before five seconds";
    moved_by += 1.0;
    link_service(host);
    EXPECT_EQ(host.peer, nullptr);
    EXPECT_EQ(host.state, LinkState::Waiting);

    NetLink next;
    next.clock = moved_clock;
    std::string error;
    EXPECT_TRUE(join(host, next, error)) << error;
    link_close(next);
    link_close(host);
}

// Nothing listening at the port: ENet asks again and again, and after five seconds the join gives
// up. The one test that waits the whole real time.
TEST(NetLink, JoiningNothingFailsWithinFiveSeconds) {
    const int s = udp_socket();
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &size);
    const uint16_t port = ntohs(a.sin_port);
    close(s);

    NetLink joiner;
    std::string error;
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(link_join(joiner, "127.0.0.1", port, 0, error));
    const double took = seconds_since(start);
    EXPECT_EQ(error, "no game at 127.0.0.1:" + std::to_string(port));
    EXPECT_GE(took, NET_LOST_SECONDS - 0.1);
    EXPECT_LT(took, NET_LOST_SECONDS + 1.5);
    EXPECT_EQ(joiner.host, nullptr);
}

// A name with an empty label: the C library refuses it before it asks any name server, so the
// test sends nothing off this machine.
TEST(NetLink, JoiningAnUnknownNameNamesIt) {
    NetLink joiner;
    std::string error;
    EXPECT_FALSE(link_join(joiner, "no-such-host..invalid", NET_DEFAULT_PORT, 0, error));
    EXPECT_EQ(error, "cannot find the host \"no-such-host..invalid\"");
}

TEST(NetLink, HostingOnAPortInUseNamesIt) {
    NetLink first, second;
    host_on_any_port(first);
    std::string error;
    EXPECT_FALSE(link_host(second, port_of(first), 0, error));
    EXPECT_EQ(error, "cannot host on UDP port " + std::to_string(port_of(first)) +
                         ": it is in use by another program");
    // The same link hosting again lets its own socket go first.
    const uint16_t port = port_of(first);
    EXPECT_TRUE(link_host(first, port, 0, error)) << error;
    link_close(first);
}

// The local network's search, asked straight at the port: a game waiting for its player answers,
// one that has its player does not.
TEST(NetLink, AWaitingHostAnswersTheSearchAndABusyOneDoesNot) {
    const std::vector<uint8_t> query = {'P',
                                        'E',
                                        'L',
                                        'L',
                                        'F',
                                        'I',
                                        'N',
                                        'D',
                                        NET_PROTOCOL_VERSION & 0xff,
                                        NET_PROTOCOL_VERSION >> 8};
    const std::vector<uint8_t> answer = {'P',
                                         'E',
                                         'L',
                                         'L',
                                         'H',
                                         'E',
                                         'R',
                                         'E',
                                         NET_PROTOCOL_VERSION & 0xff,
                                         NET_PROTOCOL_VERSION >> 8};
    const int s = udp_socket();
    auto answered = [&](NetLink &host, std::initializer_list<NetLink *> serviced) {
        send_udp(s, port_of(host), query);
        std::vector<uint8_t> got(64);
        ssize_t n = -1;
        pump(serviced, [&] {
            n = recv(s, got.data(), got.size(), MSG_DONTWAIT);
            return n >= 0;
        });
        got.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return got == answer;
    };
    Pair p;
    NetLink waiting;
    host_on_any_port(waiting);
    EXPECT_TRUE(answered(waiting, {&waiting}));
    const uint64_t dropped = p.host.counters.dropped;
    EXPECT_FALSE(answered(p.host, {&p.host, &p.joiner}));
    EXPECT_EQ(p.host.counters.dropped, dropped + 1);
    link_close(waiting);
    close(s);
}

TEST(NetLink, LocalAddressesLeaveLoopbackOut) {
    for (const std::string &a : link_local_addresses()) {
        EXPECT_NE(a.rfind("127.", 0), 0u) << a;
        in_addr parsed;
        EXPECT_EQ(inet_pton(AF_INET, a.c_str(), &parsed), 1) << a;
    }
}

} // namespace
