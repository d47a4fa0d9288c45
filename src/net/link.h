// The connection to the other machine, over ENet: a hosting game waits for one player on a UDP
// port, a joining game connects to it, and both say hello (protocol, game version, what plays
// their side) before anything else goes either way. Every datagram is checked before it is
// used; whatever is not a message of this game is dropped and counted.
#pragma once

#include "net/protocol.h"

#include <cstdint>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

enum class LinkState {
    // Hosting, no player yet (or the last one has gone).
    Waiting,
    // Hello said and heard, versions alike: messages go both ways.
    Connected,
    // The other side said Bye, or refused us, or we refused it; `why` says which.
    Closed,
    // Nothing heard from the other side for NET_LOST_SECONDS.
    Lost,
};

// The other side silent this long: the match says so on screen; this long: the link is lost.
constexpr double NET_QUIET_SECONDS = 2.0;
constexpr double NET_LOST_SECONDS = 5.0;

struct NetCounters {
    // UDP payload bytes, ENet's own headers included.
    uint64_t bytes_sent = 0;
    uint64_t bytes_received = 0;
    // Datagrams and packets that were not a message of this game, or not one the link could use
    // at that moment.
    uint64_t dropped = 0;
};

struct NetLink {
    _ENetHost *host = nullptr;
    _ENetPeer *peer = nullptr;
    bool hosting = false;
    LinkState state = LinkState::Waiting;
    // Why the link is Closed, in one line for the screen and standard error.
    std::string why;
    // What plays the other side, and which version of the game it is, from its Hello.
    uint8_t peer_kind = 0;
    std::string peer_version;
    uint8_t our_kind = 0;
    // When the other side was last heard from, on the link's own monotonic clock.
    double last_heard = 0;
    // That clock, in seconds: the machine's steady clock unless set (a test sets one it can move,
    // so that five seconds of silence take none). Kept by link_host and link_join.
    double (*clock)() = nullptr;
    NetCounters counters;
    // Messages received and checked, not yet taken.
    std::vector<NetMessage> inbox;
};

// Opens a hosting game on UDP `port` of every IPv4 address of this machine; it also answers the
// local network's search for a game. False with the reason (such as the port being in use).
bool link_host(NetLink &link, uint16_t port, uint8_t our_kind, std::string &error);

// Connects to the game hosted at host:port (a name or an IPv4 address) and says hello; waits up
// to NET_LOST_SECONDS for the connection and the other side's Hello. False with the reason: the
// name unknown, "no game at HOST:PORT", or a refusal naming both versions.
bool link_join(NetLink &link, const std::string &host, uint16_t port, uint8_t our_kind,
               std::string &error);

// Asks the local network, by broadcast to `port`, for a hosting game, and gives the address of
// the first that answers within `seconds`. False with the reason when none does.
bool link_find_game(uint16_t port, double seconds, std::string &host, std::string &error);

// Sends what is due and takes what has come, without waiting; once a pass of the screen loop.
void link_service(NetLink &link);

// The next message received, in order of arrival; false when none is waiting.
bool link_receive(NetLink &link, NetMessage &m);

// Sends a message, reliably or not as its type wants (Frames unreliable and sequenced, the rest
// reliable). Nothing is sent while no other side is connected.
void link_send(NetLink &link, const NetMessage &m);

// Seconds since the other side was last heard from.
double link_silent_seconds(const NetLink &link);

// "ADDRESS:PORT" of the other side; the IPv4 addresses this machine can be reached at (loopback
// left out), for the host's menu line.
std::string link_peer_address(const NetLink &link);
std::vector<std::string> link_local_addresses();

// The game above has heard nothing of its match from the other side for NET_LOST_SECONDS, though
// ENet still hears its pings: the link is Lost, as when nothing at all is heard.
void link_lose(NetLink &link);

// Hosting: lets the player go and waits for another. Joined: says Bye and ends the link.
void link_drop_peer(NetLink &link);
// Says Bye if connected, waits a little for it to leave, and closes everything.
void link_close(NetLink &link);
