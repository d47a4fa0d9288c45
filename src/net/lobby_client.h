// A game's side of the lobby as a value: it hosts (registers a room and keeps it alive) or joins
// (gives a code), then opens the way to the other machine by sending to each of its addresses at
// once (the hole punch), and settles on "direct" or on the lobby's relay. It owns no socket and
// no clock: it is given a function that sends one raw datagram from the game's own socket, fed
// every datagram of the lobby's protocol that arrives there and the time, and it reports what
// happens as events.
#pragma once

#include "net/lobby_protocol.h"

#include <deque>
#include <functional>
#include <vector>

// A lobby that has not answered for this long is named as not answering.
constexpr double LOBBY_ANSWER_SECONDS = 5;
// A Register or a Join goes again this often until the lobby answers.
constexpr double LOBBY_RESEND_SECONDS = 1;
// A host keeps its room alive this often: three in a row may be lost before the room expires.
constexpr double LOBBY_KEEP_ALIVE_SECONDS = 5;
// The punches go out this often, to each of the other's addresses.
constexpr double LOBBY_PUNCH_SECONDS = 0.1;
// Without a word straight from the other this long after the introduction, the two are relayed.
constexpr double LOBBY_DIRECT_SECONDS = 3;
// A host that has settled on direct punches on this long, so that the joiner hears it.
constexpr double LOBBY_PUNCH_LINGER_SECONDS = 2;
// A RelayRequest goes again this often until the relay is ready.
constexpr double LOBBY_RELAY_RESEND_SECONDS = 0.5;
// A host whose player has not arrived this long after the introduction (its game gone, or its
// way never opened) gives the room up for a fresh one, so that a room is never full of a player
// who is not coming: the punch, the relay and the link's own five seconds to connect, and more.
constexpr double LOBBY_ARRIVAL_SECONDS = 15;

enum class LobbyEventType {
    // Host: the room's code, with our address as the lobby saw it (`address`). Again with a new
    // code when the lobby lost the room (it was restarted, or the host was quiet too long).
    CodeArrived,
    // Both: the other side, at `addresses` (the address the lobby saw first, then those it
    // reported); the punches start.
    Introduced,
    // Joiner: no room has that code.
    UnknownCode,
    // Joiner: the room has its player.
    FullRoom,
    // Joiner: this address gave too many unknown codes lately.
    RateLimited,
    // The lobby speaks another protocol.
    VersionsDiffer,
    // Host: the lobby has no room to spare (it tries again at the next keep-alive).
    LobbyBusy,
    // Nothing from the lobby for LOBBY_ANSWER_SECONDS where an answer was due.
    LobbyNotAnswering,
    // The two reach each other directly; the other was heard from `address`, where a joiner
    // connects.
    Direct,
    // The lobby relays the two: each side's datagrams to the lobby's address (`address`) reach
    // the other.
    RelayReady,
};

struct LobbyEvent {
    LobbyEventType type = LobbyEventType::CodeArrived;
    RoomCode code;
    NetAddress address;
    std::vector<NetAddress> addresses;
};

// Sends one datagram to `to` from the game's own socket.
using LobbySendFunction = std::function<void(const NetAddress &to, const uint8_t *, size_t)>;

struct LobbyClient {
    enum class Phase {
        Idle,
        // Host: asking for a room, then holding it while waiting for a joiner.
        Registering,
        Waiting,
        // Joiner: giving the code.
        Joining,
        // Both: introduced, punching, not yet settled.
        Punching,
        // Both: asked the lobby for the relay.
        AskingRelay,
        Direct,
        Relayed,
        // Joiner: refused, or the lobby never answered. Nothing more is sent.
        Failed,
    };

    LobbySendFunction send;
    bool hosting = false;
    Phase phase = Phase::Idle;
    NetAddress lobby;
    NetAddress privates[LOBBY_PRIVATES_MAX];
    uint8_t private_count = 0;
    RoomCode code;
    uint64_t ticket = 0;
    // The host's address as the lobby saw it.
    NetAddress seen;
    // The other side's addresses, the one the lobby saw first.
    std::vector<NetAddress> others;
    // Whether a punch of this room has come from the other, and from where; whether the other
    // said it had heard us.
    bool heard = false;
    bool heard_back = false;
    NetAddress heard_at;
    // When the phase began, when the lobby last answered, when each thing is next due.
    double phase_since = 0;
    double last_answer = 0;
    double next_lobby_send = 0;
    double next_punch = 0;
    // A host's lingering punches after it settled on direct end then.
    double punch_until = 0;
    // Whether LobbyNotAnswering was said since the lobby last answered.
    bool told_silent = false;
    // Host: when the joiner was introduced, and whether its game has said hello since.
    double introduced_at = 0;
    bool player_here = false;
    std::deque<LobbyEvent> events;
    // Scratch, kept so that a datagram costs no allocation.
    LobbyMessage message;
    std::vector<uint8_t> bytes;
    std::string error;
};

// Starts hosting through the lobby at `lobby`, reporting this machine's own addresses (at most
// LOBBY_PRIVATES_MAX, each with the game's port); sends the first Register at once.
void lobby_client_host(LobbyClient &c, const NetAddress &lobby,
                       const std::vector<NetAddress> &privates, double now);
// Starts joining the room `code`; sends the first Join at once.
void lobby_client_join(LobbyClient &c, const NetAddress &lobby, RoomCode code,
                       const std::vector<NetAddress> &privates, double now);
// A datagram that arrived at the game's socket from `from`: true if it was of the lobby's
// protocol (taken here, whatever it held), false if it is someone else's (ENet's, the search's).
bool lobby_client_receive(LobbyClient &c, const uint8_t *data, size_t size, const NetAddress &from,
                          double now);
// The clock: sends what is due (keep-alives, resends, punches, relay requests) and settles what
// has waited too long. Called every pass of the game's loop.
void lobby_client_tick(LobbyClient &c, double now);
// The next event, oldest first; false when there is none.
bool lobby_client_event(LobbyClient &c, LobbyEvent &event);
// A host gives its room up (a Close, so that the code is free at once); nothing more is sent.
void lobby_client_close(LobbyClient &c);
// A host's player has arrived: its game said hello over the link.
void lobby_client_player_here(LobbyClient &c);
