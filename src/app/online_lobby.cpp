#include "app/online_lobby.h"

#include "net/enet_setup.h"
#include "net/lan_search.h"
#include "net/lobby_client.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>

namespace {

// A joiner gives the lobby this long in all: its answer (5 s), the punches and the relay's
// request (3 s and the lobby's answer), with room to spare on a slow network.
constexpr double JOIN_SECONDS = 15;
constexpr int JOIN_SLICE_MS = 5;

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Through a lobby, for the whole run.
struct LobbyPlay {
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

bool take_raw(void *, const RawDatagram &d) {
    return lobby_client_receive(lobby_play.client, d.data, d.size, {d.host, d.port}, seconds_now());
}

// The lobby's name and port as the player gave them, found.
bool open_lobby(NetLink &link, const Settings &settings, std::string &error) {
    const uint16_t port =
        static_cast<uint16_t>(settings.lobby_port ? settings.lobby_port : LOBBY_DEFAULT_PORT);
    lobby_play.lobby_name = settings.lobby_host + ":" + std::to_string(port);
    uint32_t host = 0;
    if (!resolve_ipv4(settings.lobby_host, host)) {
        error = "cannot find the lobby \"" + settings.lobby_host + "\"";
        return false;
    }
    lobby_play.lobby = {host, port};
    lobby_play.on = true;
    lobby_play.client.send = [&link](const NetAddress &to, const uint8_t *d, size_t n) {
        link_send_raw(link, to.host, to.port, d, n);
    };
    link_take_raw(link, take_raw, nullptr);
    return true;
}

// This machine's addresses with the link's port: where the other may find it on a network the
// two share.
std::vector<NetAddress> own_addresses(const NetLink &link) {
    std::vector<NetAddress> out;
    for (const std::string &a : link_local_addresses()) {
        NetAddress n;
        if (inet_pton(AF_INET, a.c_str(), &n.host) == 1) {
            n.port = link_port(link);
            out.push_back(n);
        }
    }
    return out;
}

// One line of a joiner's refusal, as standard error says it.
std::string refusal(const LobbyEvent &e) {
    const std::string code = room_code_text(e.code);
    switch (e.type) {
    case LobbyEventType::UnknownCode:
        return "no game has the room code " + code + " (it may have ended; ask for the code again)";
    case LobbyEventType::FullRoom:
        return "the game of room " + code + " already has two players";
    case LobbyEventType::RateLimited:
        return "the lobby refuses codes from this address for a minute: too many were unknown";
    case LobbyEventType::VersionsDiffer:
        return "the lobby at " + lobby_play.lobby_name + " speaks another version of the game";
    case LobbyEventType::LobbyNotAnswering:
        return "the lobby at " + lobby_play.lobby_name + " does not answer";
    default:
        return "";
    }
}

} // namespace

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
    if (!settings.room.empty() && settings.lobby_host.empty())
        return "option '--room' needs a lobby: --lobby=HOST, or lobby = HOST in the [online] "
               "section of the configuration file";
    return "";
}

bool lobby_start_hosting(NetLink &link, const Settings &settings, std::string &error) {
    if (settings.lobby_host.empty())
        return true;
    if (!open_lobby(link, settings, error))
        return false;
    lobby_client_host(lobby_play.client, lobby_play.lobby, own_addresses(link), seconds_now());
    return true;
}

bool lobby_join_room(NetLink &link, const Settings &settings, uint8_t our_kind,
                     std::string &error) {
    RoomCode code;
    if (!room_code_parse(settings.room, code)) {
        error = "invalid room code '" + settings.room + "'";
        return false;
    }
    if (!link_open(link, our_kind, error) || !open_lobby(link, settings, error))
        return false;
    LobbyClient &c = lobby_play.client;
    lobby_client_join(c, lobby_play.lobby, code, own_addresses(link), seconds_now());
    const double start = seconds_now();
    const int slices = static_cast<int>(JOIN_SECONDS * 1000 / JOIN_SLICE_MS);
    for (int slice = 0; slice < slices && seconds_now() - start < JOIN_SECONDS; ++slice) {
        link_wait(link, JOIN_SLICE_MS);
        lobby_client_tick(c, seconds_now());
        LobbyEvent e;
        while (lobby_client_event(c, e)) {
            if (e.type == LobbyEventType::Direct || e.type == LobbyEventType::RelayReady) {
                lobby_play.relayed = e.type == LobbyEventType::RelayReady;
                const std::string named = lobby_play.relayed ? "room " + room_code_text(code) +
                                                                   " through the lobby's relay"
                                                             : "room " + room_code_text(code);
                // The lobby's part is done; the link takes its datagrams no more.
                link_take_raw(link, nullptr, nullptr);
                return link_connect(link, e.address.host, e.address.port, named, error);
            }
            const std::string why = refusal(e);
            if (!why.empty()) {
                error = why;
                return false;
            }
        }
    }
    error = "the lobby at " + lobby_play.lobby_name + " did not join the two games";
    return false;
}

void lobby_pump(NetLink &link) {
    if (!lobby_play.on || !link.hosting)
        return;
    lobby_client_tick(lobby_play.client, seconds_now());
    LobbyEvent e;
    while (lobby_client_event(lobby_play.client, e)) {
        switch (e.type) {
        case LobbyEventType::CodeArrived:
            lobby_play.code = room_code_text(e.code);
            lobby_play.seen = e.address;
            lobby_play.silent = false;
            // At once, for a script or a player who reads the terminal.
            std::printf("room code: %s\n", lobby_play.code.c_str());
            std::fflush(stdout);
            break;
        case LobbyEventType::LobbyNotAnswering:
            lobby_play.silent = true;
            std::fprintf(stderr, "pellmarsh: the lobby at %s does not answer\n",
                         lobby_play.lobby_name.c_str());
            break;
        case LobbyEventType::VersionsDiffer:
            lobby_play.silent = true;
            std::fprintf(stderr, "pellmarsh: %s\n", refusal(e).c_str());
            break;
        default:
            break;
        }
    }
}

void lobby_player_gone(NetLink &link) {
    if (!lobby_play.on || !link.hosting)
        return;
    lobby_client_close(lobby_play.client);
    lobby_play.code.clear();
    lobby_client_host(lobby_play.client, lobby_play.lobby, own_addresses(link), seconds_now());
}

void lobby_stop(NetLink &link) {
    if (lobby_play.on && link.hosting)
        lobby_client_close(lobby_play.client);
}

std::string lobby_host_line() {
    if (!lobby_play.on)
        return "";
    if (lobby_play.silent)
        return "the lobby does not answer";
    if (lobby_play.code.empty())
        return "asking the lobby for a room code ...";
    const std::string seen = net_address_text(lobby_play.seen);
    return "room code: " + lobby_play.code + ", seen at " + seen.substr(0, seen.find(':'));
}

std::string lobby_joined_line(const NetLink &link) {
    if (!lobby_play.on)
        return "";
    if (!link.hosting)
        return lobby_play.relayed ? "joined through the lobby's relay" : "joined directly";
    const std::string peer = link_peer_address(link);
    return peer == net_address_text(lobby_play.lobby) ? "joined through the lobby's relay"
                                                      : "joined directly";
}
