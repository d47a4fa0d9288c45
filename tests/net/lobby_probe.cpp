// The game's online play through a lobby as a small program, for the tests that put two players
// behind home routers in network namespaces of their own (tests/net/lobby_nat.sh):
//   pellmarsh_lobby_probe host LOBBY[:PORT] PORT SECONDS
//       hosts on PORT through the lobby, prints "room code: CODE" as the game does, then, once a
//       player has joined, "joined by ADDRESS, HOW" (HOW as the host's menu says it), takes
//       MESSAGES Hash messages in order and stops; stops after SECONDS in any case
//   pellmarsh_lobby_probe join LOBBY[:PORT] CODE
//       joins by the code, prints "joined, HOW" and the seconds it took, sends the MESSAGES,
//       prints ENet's "round trip N ms", and stays until the host has gone (10 s at most)
// Each prints what went wrong on standard error and exits with status 1 when it fails.
#include "app/online_lobby.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr int MESSAGES = 50;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

int fail(const std::string &error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

Settings through(const char *lobby) {
    Settings s;
    const std::string text = lobby;
    const size_t colon = text.find(':');
    s.lobby_host = text.substr(0, colon);
    s.lobby_port = colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
    return s;
}

int host(const char *lobby, int port, int seconds) {
    NetLink link;
    std::string error;
    const Settings s = through(lobby);
    if (!link_host(link, static_cast<uint16_t>(port), 0, error) ||
        !lobby_start_hosting(link, s, error))
        return fail(error);
    const Clock::time_point start = Clock::now();
    bool joined = false;
    int taken = 0;
    while (seconds_since(start) < seconds && taken < MESSAGES) {
        link_wait(link, 2);
        lobby_pump(link);
        if (!joined && link.state == LinkState::Connected) {
            std::printf("joined by %s, %s\n", link_peer_address(link).c_str(),
                        lobby_joined_line(link).c_str());
            std::fflush(stdout);
            joined = true;
        }
        NetMessage m;
        while (link_receive(link, m))
            if (m.type == NetType::Hash && m.tick == taken)
                ++taken;
    }
    std::printf("took %d\n", taken);
    lobby_stop(link);
    link_close(link);
    return taken == MESSAGES ? 0 : 1;
}

int join(const char *lobby, const char *code) {
    NetLink link;
    std::string error;
    Settings s = through(lobby);
    s.online = OnlineRole::Join;
    s.room = code;
    const Clock::time_point start = Clock::now();
    if (!lobby_join_room(link, s, 0, error))
        return fail(error);
    std::printf("joined, %s, in %.2f s\n", lobby_joined_line(link).c_str(), seconds_since(start));
    std::fflush(stdout);
    for (int i = 0; i < MESSAGES; ++i) {
        NetMessage h;
        h.type = NetType::Hash;
        h.match = 1;
        h.tick = static_cast<uint16_t>(i);
        link_send(link, h);
        link_wait(link, 10);
    }
    // ENet's own measure of the round trip, once it has had the messages to go by.
    if (link.peer)
        std::printf("round trip %u ms\n", link.peer->roundTripTime);
    std::fflush(stdout);
    const Clock::time_point sent = Clock::now();
    while (seconds_since(sent) < 10 && link.state == LinkState::Connected)
        link_wait(link, 5);
    link_close(link);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "host" && argc == 5)
        return host(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (what == "join" && argc == 4)
        return join(argv[2], argv[3]);
    std::fprintf(stderr, "usage: pellmarsh_lobby_probe host LOBBY[:PORT] PORT SECONDS | "
                         "join LOBBY[:PORT] CODE\n");
    return 2;
}
