// The connection to the other machine, over ENet: a hosting game waits for one player on a UDP
// port, a joining game connects to it, and both say hello (protocol, game version, what plays
// their side) before anything else goes either way. Every datagram is checked before it is
// used; whatever is not a message of this game is dropped and counted. What happens on the link
// (a player joined, left, was refused or lost, a search answered) is told as events, in order.
#pragma once

#include "net/protocol.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

enum class LinkState {
    // Hosting, no player yet (or the last one has gone).
    Waiting,
    // Hello said and heard, versions alike: messages go both ways.
    Connected,
    // The other side said Bye, or refused us, or we refused it.
    Closed,
    // Nothing heard from the other side for NET_LOST_SECONDS.
    Lost,
};

// The other side silent this long: the match says so on screen; this long: the link is lost.
constexpr double NET_QUIET_SECONDS = 2.0;
constexpr double NET_LOST_SECONDS = 5.0;

enum class LinkEventType {
    // Hello said and heard: the other side plays now (its kind is the link's peer_kind).
    Joined,
    // The other side said Bye (EXIT, Escape on its menu, or its game closed).
    Left,
    // A connection refused, by us or by the other side: versions that differ, or a host that
    // has its player already.
    Refused,
    // Nothing heard from the other side for NET_LOST_SECONDS.
    Lost,
    // A hosting game answered the local network's search.
    ProbeAnswered,
};

struct LinkEvent {
    LinkEventType type = LinkEventType::Joined;
    // "ADDRESS:PORT" of the other side, or of the searching game for ProbeAnswered.
    std::string address;
    // Refused: why, whether this side refused, and what the other side said of itself.
    RefuseReason reason = RefuseReason::Versions;
    bool by_us = false;
    std::string their_version;
    uint16_t their_protocol = 0;
};

// A refusal in one line, for standard error: both versions when they differ.
std::string refusal_text(const LinkEvent &e);
// The same in the two lines of the field a screen has for it.
std::string refusal_gist(const LinkEvent &e);

struct NetCounters {
    // UDP payload bytes, ENet's own headers included.
    uint64_t bytes_sent = 0;
    uint64_t bytes_received = 0;
    // Datagrams and packets that were not a message of this game, or not one the link could use
    // at that moment.
    uint64_t dropped = 0;
};

// A datagram on the link's socket that is neither ENet's nor the local network's search: a
// lobby's, say. The taker says whether it was one of its own; what nobody takes is dropped.
struct RawDatagram {
    // The sender's IPv4 address in network order, and its port.
    uint32_t host = 0;
    uint16_t port = 0;
    const uint8_t *data = nullptr;
    size_t size = 0;
};
using RawTaker = bool (*)(void *user, const RawDatagram &d);

struct NetLink {
    _ENetHost *host = nullptr;
    _ENetPeer *peer = nullptr;
    bool hosting = false;
    LinkState state = LinkState::Waiting;
    // What plays the other side, and which version of the game it is, from its Hello.
    uint8_t peer_kind = 0;
    std::string peer_version;
    uint8_t our_kind = 0;
    // The one clock of silence: when the other side was last heard from, on the link's own
    // monotonic clock. Before the hello and while a match runs only the game's own messages
    // count; between matches ENet's pings keep a quiet menu alive too.
    double last_heard = 0;
    bool in_match = false;
    // That clock, in seconds: the machine's steady clock unless set (a test sets one it can move,
    // so that five seconds of silence take none). Kept by link_host and link_join.
    double (*clock)() = nullptr;
    // A joining link on its way to the other side's hello, since then on the link's clock.
    bool connecting = false;
    double connect_started = 0;
    NetCounters counters;
    // Messages received and checked, not yet taken; what happened, not yet told.
    std::deque<NetMessage> inbox;
    std::deque<LinkEvent> events;
    RawTaker raw_taker = nullptr;
    void *raw_user = nullptr;
};

// Opens a hosting game on UDP `port` of every IPv4 address of this machine; it also answers the
// local network's search. False with the reason (such as the port being in use).
bool link_host(NetLink &link, uint16_t port, uint8_t our_kind, std::string &error);

// Connects to the game hosted at host:port (a name or an IPv4 address) and says hello; waits up
// to NET_LOST_SECONDS for the connection and the other side's Hello. False with the reason: the
// name unknown, "no game at HOST:PORT", or a refusal naming both versions.
bool link_join(NetLink &link, const std::string &host, uint16_t port, uint8_t our_kind,
               std::string &error);

// A joining game's socket, open but connected to nobody yet, so that what it sends first (to a
// lobby, and the punches to the other machine) leaves from the port ENet will connect from.
bool link_open(NetLink &link, uint8_t our_kind, std::string &error);
// Connects an open link to `host` (IPv4, network order) and `port`, and waits for the hello as
// link_join does; `named` is how the error names that address.
bool link_connect(NetLink &link, uint32_t host, uint16_t port, const std::string &named,
                  std::string &error);
// The same without waiting, for a screen that must go on drawing: link_begin_connect starts it
// (false with the reason when there is no open link to connect), and each link_connecting
// services the link for up to `ms` and says how it stands. Failed once the other side refused
// or nothing has answered for NET_LOST_SECONDS, with the reason as link_connect gives it; the
// link is closed then.
enum class Connecting { Waiting, Joined, Failed };
bool link_begin_connect(NetLink &link, uint32_t host, uint16_t port, std::string &error);
Connecting link_connecting(NetLink &link, uint32_t ms, const std::string &named,
                           std::string &error);
// The refusal that ended the link's last connection, if one did.
bool link_refused(const NetLink &link, LinkEvent &e);
// The port of the link's own socket, 0 when none is open.
uint16_t link_port(const NetLink &link);

// Sends what is due and takes what has come, without waiting; once a pass of the screen loop.
void link_service(NetLink &link);
// The same, waiting up to `ms` milliseconds for something to come first.
void link_wait(NetLink &link, uint32_t ms);

// The next message received, in order of arrival; false when none is waiting.
bool link_receive(NetLink &link, NetMessage &m);
// The next thing that happened on the link; false when nothing is left to tell.
bool link_event(NetLink &link, LinkEvent &e);

// Sends a message, reliably or not as its type wants (Frames unreliable and sequenced, the rest
// reliable). Nothing is sent while no other side is connected.
void link_send(NetLink &link, const NetMessage &m);

// A match begins or ends: while one runs, only the game's messages keep the other side heard,
// so that a game that froze while its ENet still answers is lost as a silent one is.
void link_set_in_match(NetLink &link, bool in_match);
// Seconds since the other side was last heard from.
double link_silent_seconds(const NetLink &link);

// "ADDRESS:PORT" of the other side.
std::string link_peer_address(const NetLink &link);

// Datagrams nobody else takes go to `take` first; nullptr for none.
void link_take_raw(NetLink &link, RawTaker take, void *user);
// A datagram of our own from the link's socket (the one ENet uses, so that a router's mapping
// opened by it serves ENet too); false when it could not go.
bool link_send_raw(NetLink &link, uint32_t host, uint16_t port, const uint8_t *data, size_t size);

// Hosting: lets the player go and waits for another. Joined: says Bye and ends the link.
void link_drop_peer(NetLink &link);
// Says Bye if connected, waits a little for it to leave, and closes everything.
void link_close(NetLink &link);
