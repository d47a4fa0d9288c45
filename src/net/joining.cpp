/*
 * Carries a join from its start to Joined or Failed, one joining_step at a time. By address it
 * goes straight to Connecting; by code it first passes through Lobby, where take_raw feeds the
 * link's raw datagrams to the lobby client and the client's events decide what follows. Both ways
 * meet in connect, and every failure ends in fail, which closes the link. One of the two join
 * calls must come first, as it sets the link the steps use.
 */
#include "net/joining.h"

#include "net/enet_setup.h"
#include "net/lan_search.h"

#include <arpa/inet.h>

namespace {

using Phase = Joining::Phase;

// The link hands back the pointer given to link_take_raw, which is the Joining itself; the
// datagram is dated with the time of the current step.
bool take_raw(void *user, const RawDatagram &d) {
    Joining &j = *static_cast<Joining *>(user);
    return lobby_client_receive(j.client, d.data, d.size, {d.host, d.port}, j.now);
}

// A join that ends without joining leaves nothing open.
bool fail(Joining &j, const std::string &why, const std::string &gist = "") {
    j.phase = Phase::Failed;
    j.error = why;
    j.gist = gist.empty() ? why : gist;
    if (j.link) {
        // The hook points at this Joining, so it comes off before the link closes.
        link_take_raw(*j.link, nullptr, nullptr);
        link_close(*j.link);
    }
    return false;
}

// Starting from a fresh Joining keeps an earlier join's error, relayed flag or lobby client out of
// this one.
void begin(Joining &j, NetLink &link, double now) {
    j = Joining{};
    j.link = &link;
    j.now = now;
}

bool connect(Joining &j, uint32_t host, uint16_t port) {
    std::string error;
    if (!link_begin_connect(*j.link, host, port, error))
        return fail(j, error);
    j.phase = Phase::Connecting;
    return true;
}

// The lobby's events: an introduction settled one way or the other, or a refusal.
void hear_lobby(Joining &j) {
    LobbyEvent e;
    // The phase is tested before each event, so once fail has set it to Failed the remaining
    // events stay unread.
    while (j.phase == Phase::Lobby && lobby_client_event(j.client, e)) {
        if (e.type == LobbyEventType::Direct || e.type == LobbyEventType::RelayReady) {
            j.relayed = e.type == LobbyEventType::RelayReady;
            // The lobby's part is done; the link takes its datagrams no more.
            link_take_raw(*j.link, nullptr, nullptr);
            connect(j, e.address.host, e.address.port);
            return;
        }
        const std::string why = lobby_refusal_text(e, j.lobby_name);
        // An event without a refusal text is passed over, and the wait goes on.
        if (!why.empty())
            fail(j, why,
                 e.type == LobbyEventType::RateLimited
                     ? "too many unknown codes came from here: the lobby waits a minute"
                     : "");
    }
}

} // namespace

bool join_by_address(Joining &j, NetLink &link, const std::string &host, uint16_t port,
                     uint8_t our_kind, double now) {
    begin(j, link, now);
    j.named = host + ":" + std::to_string(port);
    uint32_t address = 0;
    // Looked up before the link opens, so a name that is not found costs no socket.
    if (!resolve_ipv4(host, address))
        return fail(j, "cannot find the host \"" + host + "\"");
    std::string error;
    if (!link_open(link, our_kind, error))
        return fail(j, error);
    return connect(j, address, port);
}

bool join_by_code(Joining &j, NetLink &link, const std::string &lobby_host, uint16_t lobby_port,
                  RoomCode code, uint8_t our_kind, double now) {
    begin(j, link, now);
    j.code = code;
    j.named = "room " + room_code_text(code);
    std::string error;
    if (!link_open(link, our_kind, error) ||
        !wire_lobby_client(j.client, link, lobby_host, lobby_port, j.lobby, j.lobby_name, error))
        return fail(j, error);
    // Set before the lobby is asked, so that its answer finds the hook in place.
    link_take_raw(link, take_raw, &j);
    lobby_client_join(j.client, j.lobby, code, link_own_addresses(link), now);
    j.asked_at = now;
    j.phase = Phase::Lobby;
    return true;
}

bool wire_lobby_client(LobbyClient &client, NetLink &link, const std::string &host, uint16_t port,
                       NetAddress &lobby, std::string &name, std::string &error) {
    // Replaced before the name is built, so that the player's lines show the port really used.
    if (port == 0)
        port = LOBBY_DEFAULT_PORT;
    name = host + ":" + std::to_string(port);
    uint32_t found = 0;
    if (!resolve_ipv4(host, found)) {
        error = "cannot find the lobby \"" + host + "\"";
        return false;
    }
    lobby = {found, port};
    // The client keeps a reference to the link, which must therefore outlive it.
    client.send = [&link](const NetAddress &to, const uint8_t *d, size_t n) {
        link_send_raw(link, to.host, to.port, d, n);
    };
    return true;
}

void joining_step(Joining &j, uint32_t ms, double now) {
    // Set before link_wait, because take_raw reads it for whatever arrives during the wait.
    j.now = now;
    if (j.phase == Phase::Lobby) {
        link_wait(*j.link, ms);
        lobby_client_tick(j.client, now);
        hear_lobby(j);
        // The phase is tested again because hear_lobby may just have moved it on: an introduction
        // that comes in the last moment still counts. A join asked for at 100 s fails at the first
        // step from 115 s on.
        if (j.phase == Phase::Lobby && now - j.asked_at >= JOIN_LOBBY_SECONDS)
            fail(j, "the lobby at " + j.lobby_name + " did not join the two games");
    } else if (j.phase == Phase::Connecting) {
        std::string error;
        const Connecting how = link_connecting(
            *j.link, ms, j.named + (j.relayed ? " through the lobby's relay" : ""), error);
        LinkEvent refusal;
        if (how == Connecting::Joined)
            j.phase = Phase::Joined;
        else if (how == Connecting::Failed)
            fail(j, error, link_refused(*j.link, refusal) ? refusal_gist(refusal) : "");
    }
}

bool joining_on(const Joining &j) {
    return j.phase == Phase::Lobby || j.phase == Phase::Connecting;
}

// Ends as Failed with an empty error, which tells it from a join that went wrong. One that is
// already Joined keeps its link open.
void joining_give_up(Joining &j) {
    if (joining_on(j))
        fail(j, "");
}

std::string joining_line(const Joining &j) {
    if (j.phase == Phase::Connecting)
        return "connecting to " + j.named + (j.relayed ? " through the lobby's relay" : "") +
               " ...";
    if (j.phase != Phase::Lobby)
        return "";
    const std::string room = room_code_text(j.code);
    // The client's own phase picks the words, so the line changes while the join stays in Lobby.
    switch (j.client.phase) {
    case LobbyClient::Phase::Punching:
        return "opening the way to room " + room + " ...";
    case LobbyClient::Phase::AskingRelay:
        return "asking the lobby to relay room " + room + " ...";
    default:
        return "asking the lobby at " + j.lobby_name + " for room " + room + " ...";
    }
}

std::string lobby_refusal_text(const LobbyEvent &e, const std::string &lobby_name) {
    const std::string code = room_code_text(e.code);
    switch (e.type) {
    case LobbyEventType::UnknownCode:
        return "no game has the room code " + code + " (it may have ended; ask for the code again)";
    case LobbyEventType::FullRoom:
        return "the game of room " + code + " already has two players";
    case LobbyEventType::RateLimited:
        return "the lobby refuses codes from this address for a minute: too many were unknown";
    case LobbyEventType::VersionsDiffer:
        return "the lobby at " + lobby_name + " speaks another version of the game";
    case LobbyEventType::LobbyNotAnswering:
        return "the lobby at " + lobby_name + " does not answer";
    // Direct and RelayReady end up here too, as they are no refusals; hear_lobby acts on them
    // before it asks for a text.
    default:
        return "";
    }
}

std::vector<NetAddress> link_own_addresses(const NetLink &link) {
    std::vector<NetAddress> out;
    for (const std::string &a : link_local_addresses()) {
        NetAddress n;
        // inet_pton writes the address in network order, as resolve_ipv4 gives it. Each address
        // gets the link's one port: two interfaces make two entries that differ only in host.
        if (inet_pton(AF_INET, a.c_str(), &n.host) == 1) {
            n.port = link_port(link);
            out.push_back(n);
        }
    }
    return out;
}
