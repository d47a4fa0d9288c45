// The lobby and two games' lobby clients, wired together in one process over a loopback of the
// test's own (no socket, no real clock): a code given and a room joined directly; the relay when
// the punches cannot pass, and its rules (only between the room's two addresses, never to a
// third, at most its cap, over once a side is quiet); refusals of an unknown code, a full room
// and a guesser; expiry and keep-alive; a lobby that does not answer; a flood of garbage. Every
// datagram the lobby takes is checked against the answer-size rule as it goes.
#include "lobby/lobby.h"
#include "net/lobby_client.h"

#include "net_address_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

namespace {

const NetAddress LOBBY_AT = address("127.0.0.1", 7356);
const NetAddress HOST_AT = address("127.0.0.2", 7355);
const NetAddress JOINER_AT = address("127.0.0.3", 40000);
// What each game reports of its own: an address nobody is at in this world.
const NetAddress HOST_PRIVATE = address("127.0.1.2", 7355);
const NetAddress JOINER_PRIVATE = address("127.0.1.3", 7355);
const NetAddress THIRD_AT = address("127.0.0.9", 5000);

struct Flight {
    NetAddress from, to;
    std::vector<uint8_t> bytes;
};

// A game: its lobby client, and what else arrived at its socket (ENet's, in a real game).
struct Game {
    NetAddress at;
    LobbyClient client;
    bool running = true;
    std::vector<Flight> raw;
    std::vector<LobbyEvent> events;
    long sent = 0;

    std::vector<LobbyEventType> types() const {
        std::vector<LobbyEventType> t;
        for (const LobbyEvent &e : events)
            t.push_back(e.type);
        return t;
    }
    const LobbyEvent *first(LobbyEventType t) const {
        for (const LobbyEvent &e : events)
            if (e.type == t)
                return &e;
        return nullptr;
    }
    size_t raw_bytes() const {
        size_t n = 0;
        for (const Flight &f : raw)
            n += f.bytes.size();
        return n;
    }
};

class World {
  public:
    World() {
        for (Game *g : {&host, &joiner, &other})
            wire(*g);
        host.at = HOST_AT;
        joiner.at = JOINER_AT;
        other.at = address("127.0.0.4", 40000);
    }

    void wire(Game &g) {
        g.client.send = [this, &g](const NetAddress &to, const uint8_t *d, size_t n) {
            ++g.sent;
            send(g.at, to, d, n);
        };
    }
    void send(const NetAddress &from, const NetAddress &to, const uint8_t *d, size_t n) {
        flights.push_back({from, to, std::vector<uint8_t>(d, d + n)});
    }
    void send(const NetAddress &from, const NetAddress &to, const std::vector<uint8_t> &b) {
        send(from, to, b.data(), b.size());
    }

    void start_host() { lobby_client_host(host.client, LOBBY_AT, {HOST_PRIVATE}, now); }
    void start_join(Game &g, const std::string &typed) {
        RoomCode code;
        ASSERT_TRUE(room_code_parse(typed, code)) << typed;
        lobby_client_join(g.client, LOBBY_AT, code, {JOINER_PRIVATE}, now);
    }
    // The host's code, once it has one.
    std::string code() const {
        const LobbyEvent *e = host.first(LobbyEventType::CodeArrived);
        return e ? room_code_text(e->code) : "";
    }

    // Everything in flight arrives, and what that sets off, before the clock moves on.
    void deliver() {
        for (int n = 0; !flights.empty() && n < 1000000; ++n) {
            Flight f = std::move(flights.front());
            flights.pop_front();
            const bool to_joiner = f.from == HOST_AT && f.to == JOINER_AT;
            const bool to_host = f.from == JOINER_AT && f.to == HOST_AT;
            if ((to_joiner || to_host) && punches_blocked)
                continue;
            if ((to_joiner && blocked_to_joiner) || (to_host && blocked_to_host))
                continue;
            if (lose && lose(f))
                continue;
            if (f.to == LOBBY_AT) {
                if (!lobby_up)
                    continue;
                outbox.clear();
                lobby_receive(lobby, f.bytes.data(), f.bytes.size(), f.from, now, outbox);
                // The answer-size rule, for every datagram of every test.
                EXPECT_LE(outbox.total(), f.bytes.size()) << "amplified";
                for (const LobbyOutbox::Send &s : outbox.sends)
                    send(LOBBY_AT, s.to, outbox.bytes.data() + s.offset, s.size);
                continue;
            }
            Game *g = f.to == HOST_AT     ? &host
                      : f.to == JOINER_AT ? &joiner
                      : f.to == other.at  ? &other
                                          : nullptr;
            if (!g) {
                elsewhere.push_back(std::move(f));
                continue;
            }
            if (!g->running)
                continue;
            if (!lobby_client_receive(g->client, f.bytes.data(), f.bytes.size(), f.from, now))
                g->raw.push_back(std::move(f));
        }
    }

    // The clock moves on by `seconds` in steps of `step`; `each` runs at every step.
    void run(double seconds, double step = 0.01, const std::function<void()> &each = {}) {
        const int steps = static_cast<int>(seconds / step + 0.5);
        for (int i = 0; i < steps; ++i) {
            now += step;
            for (Game *g : {&host, &joiner, &other}) {
                if (!g->running)
                    continue;
                lobby_client_tick(g->client, now);
                LobbyEvent e;
                while (lobby_client_event(g->client, e))
                    g->events.push_back(e);
            }
            if (each)
                each();
            deliver();
            if (now >= next_lobby_tick) {
                lobby_tick(lobby, now);
                next_lobby_tick = now + 1;
            }
        }
    }
    // What went elsewhere, less what did not come from the lobby (the host's punches to a
    // joiner that is not one of the games).
    void answers_only() {
        elsewhere.erase(std::remove_if(elsewhere.begin(), elsewhere.end(),
                                       [](const Flight &f) { return f.from != LOBBY_AT; }),
                        elsewhere.end());
    }
    // Runs until `g` has an event of type `t`, for `seconds` at most; the time it took.
    double until(Game &g, LobbyEventType t, double seconds) {
        const double start = now;
        while (!g.first(t) && now - start < seconds)
            run(0.01);
        return g.first(t) ? now - start : -1;
    }

    Lobby lobby;
    LobbyOutbox outbox;
    Game host, joiner, other;
    double now = 100;
    double next_lobby_tick = 0;
    bool punches_blocked = false;
    // One way only: a router that lets nothing in from the other, whatever this side sent.
    bool blocked_to_joiner = false;
    bool blocked_to_host = false;
    bool lobby_up = true;
    // A datagram lost on the way when this says so.
    std::function<bool(const Flight &)> lose;
    std::deque<Flight> flights;
    // Datagrams sent to addresses where nobody is.
    std::vector<Flight> elsewhere;
};

// A host and a joiner introduced, and settled on the way `blocked` says; the joiner's game then
// connects to the host's, as a real one does over the way they settled on, unless it never
// `arrives`.
void joined(World &w, bool blocked, bool arrives = true) {
    w.punches_blocked = blocked;
    w.start_host();
    w.run(0.05);
    ASSERT_FALSE(w.code().empty());
    w.start_join(w.joiner, w.code());
    ASSERT_GE(w.until(w.joiner, blocked ? LobbyEventType::RelayReady : LobbyEventType::Direct, 5),
              0);
    w.run(0.05);
    if (arrives)
        lobby_client_player_here(w.host.client);
}

TEST(Lobby, GivesACodeAndIntroducesTheTwoWhoThenReachEachOtherDirectly) {
    World w;
    w.start_host();
    w.run(0.05);
    ASSERT_EQ(w.host.types(), std::vector<LobbyEventType>{LobbyEventType::CodeArrived});
    EXPECT_EQ(w.host.events[0].address, HOST_AT);
    // Typed in small letters, as a friend might.
    std::string typed = w.code();
    std::transform(typed.begin(), typed.end(), typed.begin(), ::tolower);
    w.start_join(w.joiner, typed);
    const double took = w.until(w.joiner, LobbyEventType::Direct, 5);
    w.run(0.1);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 0.5);
    for (Game *g : {&w.host, &w.joiner}) {
        const LobbyEvent *intro = g->first(LobbyEventType::Introduced);
        ASSERT_TRUE(intro);
        const bool hosting = g == &w.host;
        EXPECT_EQ(intro->addresses,
                  (std::vector<NetAddress>{hosting ? JOINER_AT : HOST_AT,
                                           hosting ? JOINER_PRIVATE : HOST_PRIVATE}));
        EXPECT_TRUE(g->first(LobbyEventType::Direct));
        EXPECT_FALSE(g->first(LobbyEventType::RelayReady));
    }
    // The joiner connects where the host was heard: its address as the lobby saw it.
    EXPECT_EQ(w.joiner.first(LobbyEventType::Direct)->address, HOST_AT);
    // The punches went to each address the other has; none reached the lobby as a relay.
    EXPECT_TRUE(std::any_of(w.elsewhere.begin(), w.elsewhere.end(),
                            [](const Flight &f) { return f.to == HOST_PRIVATE; }));
    EXPECT_EQ(w.lobby.counters.relayed, 0u);
    EXPECT_EQ(w.lobby.log, (std::vector<std::string>{"room " + w.code() + " opened",
                                                     "room " + w.code() + " joined"}));
}

// Where the routers let no punch through, both settle on the relay after three seconds, and the
// datagrams either sends to the lobby (ENet's, unchanged) reach the other, from the lobby.
TEST(Lobby, RelaysTheTwoWhenNoPunchPassesAndNobodyElse) {
    World w;
    w.punches_blocked = true;
    w.start_host();
    w.run(0.05);
    w.start_join(w.joiner, w.code());
    // Introduced, but no relay asked for yet: nothing passes.
    w.run(0.5);
    w.send(HOST_AT, LOBBY_AT, {0x00, 0x00, 1});
    w.run(0.01);
    EXPECT_TRUE(w.joiner.raw.empty());
    const double took = 0.51 + w.until(w.joiner, LobbyEventType::RelayReady, 6);
    EXPECT_GE(took, LOBBY_DIRECT_SECONDS);
    EXPECT_LT(took, 4);
    w.run(0.1);
    ASSERT_TRUE(w.host.first(LobbyEventType::RelayReady));
    EXPECT_EQ(w.host.first(LobbyEventType::RelayReady)->address, LOBBY_AT);
    EXPECT_FALSE(w.host.first(LobbyEventType::Direct));
    EXPECT_FALSE(w.joiner.first(LobbyEventType::Direct));

    const std::vector<uint8_t> enet = {0x00, 0x00, 1, 2, 3, 4, 5};
    w.send(HOST_AT, LOBBY_AT, enet);
    w.send(JOINER_AT, LOBBY_AT, {0x80, 0x00, 9});
    // A third address, the host's address from another port, and a third that knows the room's
    // code and ticket: none of them gets anything through, nor anything back.
    const LobbyEvent &intro = *w.joiner.first(LobbyEventType::Introduced);
    LobbyMessage ask;
    ask.type = LobbyType::RelayRequest;
    ask.code = intro.code;
    ask.ticket = w.joiner.client.ticket;
    const NetAddress host_other_port = address("127.0.0.2", 7399);
    for (const NetAddress &from : {THIRD_AT, host_other_port}) {
        w.send(from, LOBBY_AT, enet);
        w.send(from, LOBBY_AT, lobby_encode(ask));
    }
    w.run(0.01);
    ASSERT_EQ(w.joiner.raw.size(), 1u);
    EXPECT_EQ(w.joiner.raw[0].bytes, enet);
    EXPECT_EQ(w.joiner.raw[0].from, LOBBY_AT);
    ASSERT_EQ(w.host.raw.size(), 1u);
    EXPECT_EQ(w.host.raw[0].bytes, (std::vector<uint8_t>{0x80, 0x00, 9}));
    for (const Flight &f : w.elsewhere)
        EXPECT_NE(f.from, LOBBY_AT) << net_address_text(f.to);
    EXPECT_EQ(w.lobby.counters.relayed, 2u);
    EXPECT_EQ(w.lobby.counters.relayed_to_joiners, enet.size());
    EXPECT_EQ(w.lobby.counters.relayed_to_hosts, 3u);
}

// Where only one way is open, one side hears the other but not the other way round: both must
// still settle alike, on the relay, or one would wait for a connection the other never makes.
TEST(Lobby, APathOpenOneWayOnlyEndsInTheRelayForBoth) {
    for (bool to_joiner : {true, false}) {
        World w;
        w.blocked_to_joiner = to_joiner;
        w.blocked_to_host = !to_joiner;
        w.start_host();
        w.run(0.05);
        w.start_join(w.joiner, w.code());
        EXPECT_GE(w.until(w.joiner, LobbyEventType::RelayReady, 6), 0) << to_joiner;
        w.run(0.1);
        for (Game *g : {&w.host, &w.joiner}) {
            EXPECT_TRUE(g->first(LobbyEventType::RelayReady)) << to_joiner;
            EXPECT_FALSE(g->first(LobbyEventType::Direct)) << to_joiner;
        }
    }
}

// The lobby's introduction lost on the way to either side: the two are told again and still
// reach each other directly, well before the joiner would ask for the relay.
TEST(Lobby, AnIntroductionLostOnTheWayIsToldAgain) {
    for (const NetAddress lost_to : {HOST_AT, JOINER_AT}) {
        World w;
        w.start_host();
        w.run(0.05);
        // The lobby's first datagram to that side after the code, the introduction.
        bool gone = false;
        w.lose = [&](const Flight &f) {
            if (gone || f.from != LOBBY_AT || f.to != lost_to)
                return false;
            return gone = true;
        };
        w.start_join(w.joiner, w.code());
        const double took = w.until(w.joiner, LobbyEventType::Direct, 10);
        w.run(0.1);
        const char *side = lost_to == HOST_AT ? "to the host" : "to the joiner";
        EXPECT_TRUE(gone) << side;
        EXPECT_GE(took, 0) << side;
        EXPECT_LT(took, LOBBY_DIRECT_SECONDS) << side;
        for (Game *g : {&w.host, &w.joiner}) {
            EXPECT_TRUE(g->first(LobbyEventType::Direct)) << side;
            EXPECT_FALSE(g->first(LobbyEventType::LobbyNotAnswering)) << side;
        }
    }
}

// A host that sends far more than a match does: the relay passes its cap and no more, and the
// other way is not held back by it.
TEST(Lobby, RelayPassesAtMostItsCapEachWay) {
    World w;
    joined(w, true);
    const std::vector<uint8_t> big(1000, 0x11), small(30, 0x22);
    constexpr double SECONDS = 5;
    long small_sent = 0;
    w.run(SECONDS, 0.01, [&] {
        // 100 kB/s one way, 3 kB/s the other.
        w.send(HOST_AT, LOBBY_AT, big);
        w.send(JOINER_AT, LOBBY_AT, small);
        ++small_sent;
    });
    // 16 kB/s, and a burst of less than a datagram and a half of ENet's largest.
    const double most = 16384 * SECONDS + 2100;
    EXPECT_LE(w.joiner.raw_bytes(), most);
    EXPECT_GE(w.joiner.raw_bytes(), 0.9 * 16384 * SECONDS);
    EXPECT_EQ(w.host.raw.size(), static_cast<size_t>(small_sent));
    EXPECT_GT(w.lobby.counters.capped, 0u);
}

// Ten seconds after either side last sent anything, the relay ends and its room closes.
TEST(Lobby, RelayEndsOnceEitherSideIsQuiet) {
    World w;
    joined(w, true);
    const std::vector<uint8_t> d = {0x00, 0x00, 7};
    bool joiner_sends = true;
    const auto both = [&] {
        w.send(HOST_AT, LOBBY_AT, d);
        if (joiner_sends)
            w.send(JOINER_AT, LOBBY_AT, d);
    };
    w.run(20, 0.1, both);
    EXPECT_EQ(w.lobby.rooms.size(), 1u) << "a relay in use lives on, whatever the keep-alives";
    joiner_sends = false;
    w.joiner.running = false;
    const size_t before = w.joiner.raw.size();
    w.run(9, 0.1, both);
    EXPECT_EQ(w.lobby.rooms.size(), 1u);
    EXPECT_GT(w.lobby.counters.relayed, before);
    w.run(2, 0.1, both);
    EXPECT_TRUE(w.lobby.rooms.empty());
    EXPECT_EQ(w.lobby.log.back(), "room " + w.code() + " closed: its relay went quiet");
    const uint64_t relayed = w.lobby.counters.relayed;
    w.run(1, 0.1, both);
    EXPECT_EQ(w.lobby.counters.relayed, relayed);
}

TEST(Lobby, RefusesAnUnknownCodeAndASecondJoiner) {
    World w;
    w.start_host();
    w.run(0.05);
    const std::string code = w.code();
    const std::string unknown = code == "222222" ? "333333" : "222222";
    w.start_join(w.other, unknown);
    w.run(0.05);
    EXPECT_EQ(w.other.types(), std::vector<LobbyEventType>{LobbyEventType::UnknownCode});

    w.start_join(w.joiner, code);
    w.run(0.05);
    w.other.events.clear();
    w.start_join(w.other, code);
    w.run(0.05);
    EXPECT_EQ(w.other.types(), std::vector<LobbyEventType>{LobbyEventType::FullRoom});
    // The first joiner asking again is introduced again, not refused.
    const std::vector<LobbyEventType> host_saw = w.host.types();
    EXPECT_EQ(std::count(host_saw.begin(), host_saw.end(), LobbyEventType::Introduced), 1);
    LobbyMessage again;
    again.type = LobbyType::Join;
    again.code = w.joiner.client.code;
    w.send(JOINER_AT, LOBBY_AT, lobby_encode(again));
    w.outbox.clear();
    w.deliver();
    EXPECT_EQ(w.lobby.rooms.begin()->second.joiner, JOINER_AT);
    // A game of another protocol is told so, in fewer bytes than it sent.
    std::vector<uint8_t> other_protocol = lobby_encode(again);
    other_protocol[4] = LOBBY_PROTOCOL_VERSION + 1;
    w.other.events.clear();
    lobby_client_join(w.other.client, LOBBY_AT, w.joiner.client.code, {}, w.now);
    w.flights.clear();
    w.send(w.other.at, LOBBY_AT, other_protocol);
    w.run(0.02);
    EXPECT_EQ(w.other.types(), std::vector<LobbyEventType>{LobbyEventType::VersionsDiffer});
}

// Twenty unknown codes from one address within a minute, from any of its ports: that address is
// refused for a minute, even with a good code, while another address is not.
TEST(Lobby, RefusesAGuesserForAMinute) {
    struct Case {
        const char *what;
        double gap;
        bool refused;
    };
    const Case cases[] = {
        {"twenty within a minute", 60.0 / 21, true},
        {"twenty over more than a minute", 62.0 / 19, false},
    };
    for (const Case &c : cases) {
        World w;
        w.start_host();
        w.run(0.05);
        RoomCode good;
        ASSERT_TRUE(room_code_parse(w.code(), good));
        LobbyMessage join;
        join.type = LobbyType::Join;
        int unknown = 0;
        for (int i = 0; i < LOBBY_STRIKES_MAX; ++i) {
            join.code.number = (good.number + 1 + i) % ROOM_CODE_COUNT;
            w.send(address("127.0.0.5", static_cast<uint16_t>(2000 + i)), LOBBY_AT,
                   lobby_encode(join));
            w.run(c.gap, 0.5);
            unknown = static_cast<int>(w.elsewhere.size());
        }
        EXPECT_EQ(unknown, LOBBY_STRIKES_MAX) << c.what << ": each unknown code refused";
        w.elsewhere.clear();
        join.code = good;
        const NetAddress guesser = address("127.0.0.5", 3000);
        w.send(guesser, LOBBY_AT, lobby_encode(join));
        w.run(0.01);
        w.answers_only();
        ASSERT_EQ(w.elsewhere.size(), 1u) << c.what;
        LobbyMessage answer;
        std::string error;
        ASSERT_EQ(
            lobby_decode(w.elsewhere[0].bytes.data(), w.elsewhere[0].bytes.size(), answer, error),
            LobbyDecode::Ok);
        if (c.refused) {
            EXPECT_EQ(answer.type, LobbyType::Refused) << c.what;
            EXPECT_EQ(answer.reason, LobbyRefusal::RateLimited) << c.what;
            // Another address is let in meanwhile; the guesser, a minute later.
            w.start_join(w.joiner, w.code());
            w.run(0.05);
            EXPECT_TRUE(w.joiner.first(LobbyEventType::Introduced)) << c.what;
        } else {
            EXPECT_EQ(answer.type, LobbyType::Introduce) << c.what;
        }
    }
    World w;
    w.start_host();
    w.run(0.05);
    LobbyMessage join;
    join.type = LobbyType::Join;
    for (int i = 0; i < LOBBY_STRIKES_MAX; ++i) {
        join.code.number = i;
        w.send(address("127.0.0.5", 2000), LOBBY_AT, lobby_encode(join));
    }
    w.run(LOBBY_STRIKE_SECONDS - 1, 0.5);
    w.elsewhere.clear();
    ASSERT_TRUE(room_code_parse(w.code(), join.code));
    w.send(address("127.0.0.5", 2000), LOBBY_AT, lobby_encode(join));
    w.run(1.5, 0.5);
    w.send(address("127.0.0.5", 2001), LOBBY_AT, lobby_encode(join));
    w.run(0.5, 0.5);
    w.answers_only();
    ASSERT_EQ(w.elsewhere.size(), 2u);
    EXPECT_EQ(w.elsewhere[0].bytes.size(), LOBBY_REFUSED_BYTES) << "still refused";
    EXPECT_EQ(w.elsewhere[1].bytes.size(), LOBBY_INTRODUCE_BYTES) << "let in a minute later";
}

// A room lives while its host keeps it alive, and is gone fifteen seconds after the last; a host
// that comes back gets a new code.
TEST(Lobby, RoomExpiresFifteenSecondsAfterItsHostWentQuiet) {
    struct Case {
        const char *what;
        bool keeps_alive;
        double wait;
        LobbyEventType joiner_gets;
    };
    const Case cases[] = {
        {"kept alive for a minute", true, 60, LobbyEventType::Introduced},
        {"quiet for 14 seconds", false, 14, LobbyEventType::Introduced},
        {"quiet for 16 seconds", false, 16, LobbyEventType::UnknownCode},
    };
    for (const Case &c : cases) {
        World w;
        w.start_host();
        w.run(0.05);
        const std::string code = w.code();
        w.host.running = c.keeps_alive;
        w.run(c.wait, 0.1);
        w.start_join(w.joiner, code);
        w.run(0.05);
        ASSERT_FALSE(w.joiner.events.empty()) << c.what;
        EXPECT_EQ(w.joiner.events[0].type, c.joiner_gets) << c.what;
        if (c.joiner_gets == LobbyEventType::UnknownCode) {
            EXPECT_EQ(w.lobby.log.back(), "room " + code + " closed: its host went quiet");
            // Back again: a new room, a new code.
            w.host.running = true;
            w.host.events.clear();
            w.run(LOBBY_KEEP_ALIVE_SECONDS + 0.1, 0.1);
            ASSERT_TRUE(w.host.first(LobbyEventType::CodeArrived)) << c.what;
            EXPECT_NE(w.code(), code);
        }
    }
}

TEST(Lobby, AHostThatClosesItsRoomFreesTheCode) {
    World w;
    w.start_host();
    w.run(0.05);
    const std::string code = w.code();
    lobby_client_close(w.host.client);
    w.run(0.05);
    EXPECT_TRUE(w.lobby.rooms.empty());
    EXPECT_EQ(w.lobby.log.back(), "room " + code + " closed: closed by its host");
    w.start_join(w.joiner, code);
    w.run(0.05);
    EXPECT_EQ(w.joiner.types(), std::vector<LobbyEventType>{LobbyEventType::UnknownCode});
}

// A player introduced who never arrives (its game gone before it connected) does not keep the
// room full for ever: fifteen seconds after the introduction the host gives it up for a fresh
// room, whose code the next player joins. A player who arrived keeps the room as it is.
TEST(Lobby, AHostWhosePlayerNeverArrivesOpensAFreshRoom) {
    for (const bool arrives : {false, true}) {
        SCOPED_TRACE(arrives ? "the player arrived" : "the player never came");
        World w;
        joined(w, false, arrives);
        const double introduced = w.host.client.introduced_at;
        w.joiner.running = false;
        const std::string first = w.code();
        auto codes = [&] {
            std::vector<std::string> got;
            for (const LobbyEvent &e : w.host.events)
                if (e.type == LobbyEventType::CodeArrived)
                    got.push_back(room_code_text(e.code));
            return got;
        };
        w.run(introduced + LOBBY_ARRIVAL_SECONDS - 0.5 - w.now);
        EXPECT_EQ(codes().size(), 1u) << "not before fifteen seconds";
        w.run(1.0);
        const std::vector<std::string> got = codes();
        if (arrives) {
            EXPECT_EQ(got.size(), 1u);
            EXPECT_EQ(w.lobby.rooms.size(), 1u);
            continue;
        }
        ASSERT_EQ(got.size(), 2u);
        EXPECT_NE(got[1], first);
        EXPECT_EQ(w.lobby.rooms.size(), 1u) << "the old room closed, the fresh one open";
        w.start_join(w.other, got[1]);
        w.run(0.05);
        EXPECT_TRUE(w.other.first(LobbyEventType::Introduced));
    }
}

// With no lobby there, both learn it after five seconds, not before; the joiner then stops
// sending, the host keeps asking now and then and gets its code once the lobby is there.
TEST(Lobby, ALobbyThatDoesNotAnswerIsNamedAfterFiveSeconds) {
    World w;
    w.lobby_up = false;
    w.start_host();
    w.start_join(w.joiner, "K7XP2M");
    w.run(4.9);
    EXPECT_TRUE(w.host.events.empty());
    EXPECT_TRUE(w.joiner.events.empty());
    w.run(0.2);
    for (Game *g : {&w.host, &w.joiner})
        EXPECT_EQ(g->types(), std::vector<LobbyEventType>{LobbyEventType::LobbyNotAnswering});
    const long joiner_sent = w.joiner.sent;
    EXPECT_LE(joiner_sent, 6);
    w.lobby_up = true;
    w.run(LOBBY_KEEP_ALIVE_SECONDS + 0.1);
    EXPECT_EQ(w.joiner.sent, joiner_sent);
    EXPECT_EQ(w.host.types(), (std::vector<LobbyEventType>{LobbyEventType::LobbyNotAnswering,
                                                           LobbyEventType::CodeArrived}));
}

// The log says what happened to each room, and names the players' addresses only when asked.
TEST(Lobby, LogsEachRoomOpenedJoinedAndClosedWithAddressesOnlyWhenVerbose) {
    for (bool verbose : {false, true}) {
        World w;
        w.lobby.verbose = verbose;
        joined(w, false);
        w.host.running = w.joiner.running = false;
        w.run(LOBBY_ROOM_SECONDS + 1, 0.5);
        const std::string room = "room " + w.code();
        const std::string by_host = verbose ? " by " + net_address_text(HOST_AT) : "";
        const std::string by_joiner = verbose ? " by " + net_address_text(JOINER_AT) : "";
        EXPECT_EQ(w.lobby.log, (std::vector<std::string>{room + " opened" + by_host,
                                                         room + " joined" + by_joiner,
                                                         room + " closed: its host went quiet"}));
    }
}

// A flood of garbage from many addresses (random bytes, and the lobby's own messages with a byte
// changed) while a room is made and joined: the lobby answers nothing it cannot decode, never
// more than it was sent, and the room works as if nothing had come.
TEST(Lobby, AFloodOfGarbageGetsNoAnswerAndChangesNothing) {
    World w;
    w.start_host();
    w.run(0.05);
    std::mt19937 random(7);
    std::vector<std::vector<uint8_t>> seeds;
    LobbyMessage m;
    for (uint8_t t = 1; t <= 9; ++t) {
        m.type = static_cast<LobbyType>(t);
        m.ticket = 5;
        m.seen = HOST_AT;
        seeds.push_back(lobby_encode(m));
    }
    size_t undecodable = 0, answered_undecodable = 0, registers = 0;
    for (int i = 0; i < 50000; ++i) {
        std::vector<uint8_t> d;
        if (i % 2) {
            d.resize(random() % 1500);
            for (uint8_t &b : d)
                b = static_cast<uint8_t>(random());
        } else {
            d = seeds[random() % seeds.size()];
            d[random() % d.size()] ^= static_cast<uint8_t>(1 + random() % 255);
        }
        const NetAddress from = address("127.0.2.1", static_cast<uint16_t>(1 + random() % 60000));
        std::string error;
        const LobbyDecode got = lobby_decode(d.data(), d.size(), m, error);
        w.outbox.clear();
        lobby_receive(w.lobby, d.data(), d.size(), from, w.now, w.outbox);
        ASSERT_LE(w.outbox.total(), d.size());
        registers += got == LobbyDecode::Ok && m.type == LobbyType::Register;
        if (got == LobbyDecode::Bad || got == LobbyDecode::NotLobby) {
            ++undecodable;
            answered_undecodable += w.outbox.sends.size();
        }
    }
    EXPECT_GT(undecodable, 40000u);
    EXPECT_EQ(answered_undecodable, 0u);
    // Only a whole Register opens a room.
    EXPECT_LE(w.lobby.rooms.size(), 1 + registers);
    w.start_join(w.joiner, w.code());
    EXPECT_GE(w.until(w.joiner, LobbyEventType::Direct, 2), 0);
}

} // namespace
