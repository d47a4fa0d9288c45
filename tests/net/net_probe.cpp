// The link as a small program, for tests that need two of them apart, such as the local network's
// search in network namespaces of the test's own (tests/net/lan_search.sh):
//   pellmarsh_net_probe host PORT SECONDS   hosts, prints "hosting", then "joined by ADDRESS"
//                                           when a player has said hello; once the player says
//                                           it holds the link too, lets it go and stops; stops
//                                           after SECONDS if no player comes
//   pellmarsh_net_probe find PORT SECONDS   prints the address of the first game that answers
//   pellmarsh_net_probe ask IP PORT         asks that address alone, as the search asks, for a
//                                           second: prints "answered" when a game does
//   pellmarsh_net_probe join HOST PORT      prints "joined ADDRESS", tells the host so, and
//                                           stays until the host lets it go (5 s at most)
// Each prints what went wrong on standard error and exits with status 1 when it fails.
#include "net/lan_search.h"
#include "net/link.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int usage() {
    std::fprintf(stderr, "usage: pellmarsh_net_probe host PORT SECONDS | find PORT SECONDS | "
                         "ask IP PORT | join HOST PORT\n");
    return 2;
}

int fail(const std::string &error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4)
        return usage();
    const std::string what = argv[1];
    std::string error;
    if (what == "host") {
        NetLink link;
        if (!link_host(link, static_cast<uint16_t>(std::atoi(argv[2])), 0, error))
            return fail(error);
        std::printf("hosting\n");
        std::fflush(stdout);
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
        bool joined = false;
        NetMessage m;
        // Each side leaves only once the other has seen it: a side that left first could be gone
        // before the other, held back by a busy machine, had looked.
        while (std::chrono::steady_clock::now() < end && link.state != LinkState::Closed &&
               !link_receive(link, m)) {
            link_service(link);
            if (!joined && link.state == LinkState::Connected) {
                std::printf("joined by %s\n", link_peer_address(link).c_str());
                std::fflush(stdout);
                joined = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        link_close(link);
        return 0;
    }
    if (what == "find") {
        std::string host;
        if (!link_find_game(static_cast<uint16_t>(std::atoi(argv[2])), std::atof(argv[3]), host,
                            error))
            return fail(error);
        std::printf("%s\n", host.c_str());
        return 0;
    }
    if (what == "ask") {
        in_addr ip;
        if (inet_pton(AF_INET, argv[2], &ip) != 1)
            return usage();
        if (!link_ask_game(ip.s_addr, static_cast<uint16_t>(std::atoi(argv[3])), 1.0, error))
            return fail(error);
        std::printf("answered\n");
        return 0;
    }
    if (what == "join") {
        NetLink link;
        if (!link_join(link, argv[2], static_cast<uint16_t>(std::atoi(argv[3])), 0, error))
            return fail(error);
        std::printf("joined %s\n", link_peer_address(link).c_str());
        std::fflush(stdout);
        NetMessage joined;
        joined.type = NetType::StartRequest;
        link_send(link, joined);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end && link.state == LinkState::Connected) {
            link_service(link);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        link_close(link);
        return 0;
    }
    return usage();
}
