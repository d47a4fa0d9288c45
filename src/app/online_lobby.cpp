/*
 * Holds one lobby session for the process, in lobby_play, beside a link the caller owns.
 * settle_lobby fills in the lobby before either role begins. A host then opens its client over the
 * link, is pumped once a pass for events, and asks for a new room each time its player goes. A
 * joiner does its waiting up front and afterwards keeps only how it got in. lobby_stop ends either
 * role, and the two line functions turn the state into menu text.
 */
#include "app/online_lobby.h"

#include "net/lobby_client.h"
#include "shell/steady_clock.h"

#include <cstdio>

namespace {

// The command line's join waits in slices this long, and no more of them than the lobby's time
// and the link's twice over.
constexpr int JOIN_SLICE_MS = 5;
// If the two times added up to 10 seconds, this would be 2 * 10 * 1000 / 5 = 4000 slices, or 20
// seconds of waiting.
constexpr int JOIN_SLICES =
    static_cast<int>(2 * (JOIN_LOBBY_SECONDS + NET_LOST_SECONDS) * 1000 / JOIN_SLICE_MS);

// Through a lobby, for as long as the game plays online.
struct LobbyPlay {
    // While false, the pump, the player-gone call and both menu lines do nothing or give "".
    bool on = false;
    NetAddress lobby;
    std::string lobby_name;
    LobbyClient client;
    // The host's room, once given, and whether the lobby has gone silent.
    std::string code;
    NetAddress seen;
    bool silent = false;
    // The joiner: whether it came through the relay.
    bool relayed = false;
};

LobbyPlay lobby_play;

// The context pointer goes unused, since the client lives in lobby_play.
bool take_raw(void *, const RawDatagram &d) {
    return lobby_client_receive(lobby_play.client, d.data, d.size, {d.host, d.port}, steady_seconds());
}

// The lobby's name and port as the player gave them, found.
bool open_lobby(NetLink &link, const Settings &settings, std::string &error) {
    if (!wire_lobby_client(lobby_play.client, link, settings.lobby_host,
                           static_cast<uint16_t>(settings.lobby_port), lobby_play.lobby,
                           lobby_play.lobby_name, error))
        return false;
    // Set only once the client is wired, so a failed opening leaves the lobby off.
    lobby_play.on = true;
    link_take_raw(link, take_raw, nullptr);
    return true;
}

} // namespace

// Returns "" when the settings can stand, otherwise the line to show. A lobby already in the
// settings wins, then the configuration's, then the default.
std::string settle_lobby(Settings &settings, const OnlineConfig &config) {
    RoomCode code;
    if (!settings.room.empty() && !room_code_parse(settings.room, code))
        return "invalid room code '" + settings.room +
               "'; give the six characters the host's menu shows";
    const bool by_lobby = settings.online == OnlineRole::Host || !settings.room.empty();
    if (!by_lobby || !settings.lobby_host.empty())
        return "";
    if (!config.lobby_host.empty()) {
        settings.lobby_host = config.lobby_host;
        settings.lobby_port = config.lobby_port;
    } else if (*default_lobby()) {
        parse_host_and_port(default_lobby(), settings.lobby_host, settings.lobby_port);
    }
    // A host without a lobby may still wait on its port, but a room code means nothing without
    // one.
    if (!settings.room.empty() && settings.lobby_host.empty())
        return "option '--room' needs a lobby: --lobby=HOST, or lobby = HOST in the [online] "
               "section of the configuration file";
    return "";
}

bool lobby_start_hosting(NetLink &link, const Settings &settings, std::string &error) {
    // Reset even when no lobby is named, so that no room from an earlier game shows.
    lobby_play = LobbyPlay{};
    if (settings.lobby_host.empty())
        return true;
    if (!open_lobby(link, settings, error))
        return false;
    lobby_client_host(lobby_play.client, lobby_play.lobby, link_own_addresses(link), steady_seconds());
    return true;
}

bool lobby_join_room(NetLink &link, const Settings &settings, uint8_t our_kind,
                     std::string &error) {
    RoomCode code;
    if (!room_code_parse(settings.room, code)) {
        error = "invalid room code '" + settings.room + "'";
        return false;
    }
    static Joining joining;
    if (!join_by_code(joining, link, settings.lobby_host,
                      static_cast<uint16_t>(settings.lobby_port), code, our_kind, steady_seconds())) {
        error = joining.error;
        return false;
    }
    // Blocks the caller until the join settles or the slices run out; the second case leaves a
    // phase that is neither Joined nor Failed.
    for (int slice = 0; slice < JOIN_SLICES && joining_on(joining); ++slice)
        joining_step(joining, JOIN_SLICE_MS, steady_seconds());
    if (joining.phase == Joining::Phase::Joined) {
        joined_through_lobby(joining);
        return true;
    }
    error = joining.phase == Joining::Phase::Failed
                ? joining.error
                : "the lobby at " + joining.lobby_name + " did not join the two games";
    joining_give_up(joining);
    return false;
}

void joined_through_lobby(const Joining &joining) {
    lobby_play = LobbyPlay{};
    lobby_play.on = true;
    lobby_play.lobby = joining.lobby;
    lobby_play.lobby_name = joining.lobby_name;
    lobby_play.relayed = joining.relayed;
}

// Only a host has a client to drive; a joiner returns at once.
void lobby_pump(NetLink &link) {
    if (!lobby_play.on || !link.hosting)
        return;
    if (link.state == LinkState::Connected)
        lobby_client_player_here(lobby_play.client);
    lobby_client_tick(lobby_play.client, steady_seconds());
    LobbyEvent e;
    while (lobby_client_event(lobby_play.client, e)) {
        switch (e.type) {
        case LobbyEventType::CodeArrived:
            lobby_play.code = room_code_text(e.code);
            lobby_play.seen = e.address;
            lobby_play.silent = false;
            // At once, for a script or a player who reads the terminal.
            std::printf("room code: %s\n", lobby_play.code.c_str());
            // Output to a pipe is buffered in blocks, so a script would otherwise not see the code
            // yet.
            std::fflush(stdout);
            break;
        case LobbyEventType::LobbyNotAnswering:
            lobby_play.silent = true;
            std::fprintf(stderr, "pellmarsh: the lobby at %s does not answer\n",
                         lobby_play.lobby_name.c_str());
            break;
        case LobbyEventType::VersionsDiffer:
            lobby_play.silent = true;
            std::fprintf(stderr, "pellmarsh: %s\n",
                         lobby_refusal_text(e, lobby_play.lobby_name).c_str());
            break;
        default:
            break;
        }
    }
}

// Clearing the code puts the menu back to asking until the new room's code arrives.
void lobby_player_gone(NetLink &link) {
    if (!lobby_play.on || !link.hosting)
        return;
    lobby_client_close(lobby_play.client);
    lobby_play.code.clear();
    lobby_client_host(lobby_play.client, lobby_play.lobby, link_own_addresses(link), steady_seconds());
}

// Reads link.hosting, so it comes before the link is closed.
void lobby_stop(NetLink &link) {
    if (lobby_play.on && link.hosting)
        lobby_client_close(lobby_play.client);
    lobby_play = LobbyPlay{};
}

std::string lobby_host_line() {
    if (!lobby_play.on)
        return "";
    if (lobby_play.silent)
        return "the lobby does not answer";
    if (lobby_play.code.empty())
        return "asking the lobby for a room code ...";
    // The port is cut off at the first colon; without a colon the whole text stays.
    const std::string seen = net_address_text(lobby_play.seen);
    return "room code: " + lobby_play.code + ", seen at " + seen.substr(0, seen.find(':'));
}

std::string lobby_joined_line(const NetLink &link) {
    if (!lobby_play.on)
        return "";
    if (!link.hosting)
        return lobby_play.relayed ? "joined through the lobby's relay" : "joined directly";
    // A host has no relayed flag: a peer whose address and port equal the lobby's is being
    // relayed.
    const std::string peer = link_peer_address(link);
    return peer == net_address_text(lobby_play.lobby) ? "joined through the lobby's relay"
                                                      : "joined directly";
}
