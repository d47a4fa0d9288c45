#include "lobby/lobby_options.h"

#include "net/lobby_protocol.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef PELLMARSH_VERSION
#error "PELLMARSH_VERSION comes from the build"
#endif

namespace {

enum { OPT_VERSION = 256, OPT_PORT, OPT_VERBOSE };

const option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPT_VERSION},
    {"port", required_argument, nullptr, OPT_PORT},
    {"verbose", no_argument, nullptr, OPT_VERBOSE},
    {nullptr, 0, nullptr, 0},
};

const char USAGE[] =
    "Usage: pellmarsh-lobby [OPTION]...\n"
    "The lobby of Pellmarsh's online play: a hosting game gets a room code, a friend joins\n"
    "by that code, and the lobby introduces the two so that they connect directly, or\n"
    "relays their datagrams where their routers do not let them.\n"
    "\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "      --port=PORT   listen on UDP port PORT (7356); 0 takes any free one, which\n"
    "                    the first line of the log names\n"
    "      --verbose     name the players' addresses in the log\n"
    "\n"
    "Everything is kept in memory and nothing is written to disk. One line goes to\n"
    "standard error for each room opened, joined and closed. SIGTERM or SIGINT ends it.\n";

LobbyOptions failure(std::string error) {
    LobbyOptions o;
    o.action = LobbyAction::Fail;
    o.error = std::move(error);
    return o;
}

} // namespace

LobbyOptions parse_lobby_options(int argc, const char *const *argv) {
    // getopt_long reorders what it is given, so it gets a copy; optind = 0 starts it afresh.
    std::vector<std::string> copies(argv, argv + argc);
    std::vector<char *> args;
    for (std::string &s : copies)
        args.push_back(s.data());
    args.push_back(nullptr);
    optind = 0;
    // Its own messages would start with argv[0], a full path under systemd.
    opterr = 0;

    LobbyOptions o;
    o.port = LOBBY_DEFAULT_PORT;
    int c;
    while ((c = getopt_long(argc, args.data(), ":h", LONG_OPTIONS, nullptr)) != -1) {
        switch (c) {
        case 'h':
            o.action = LobbyAction::ShowHelp;
            return o;
        case OPT_VERSION:
            o.action = LobbyAction::ShowVersion;
            return o;
        case OPT_PORT: {
            char *end = nullptr;
            const long port = std::strtol(optarg, &end, 10);
            if (optarg[0] < '0' || optarg[0] > '9' || *end != '\0' || port < 0 || port > 65535)
                return failure(std::string("invalid port '") + optarg +
                               "'; give a whole number from 0 to 65535");
            o.port = static_cast<uint16_t>(port);
            break;
        }
        case OPT_VERBOSE:
            o.verbose = true;
            break;
        case ':':
            return failure("option '" + std::string(args[optind - 1]) + "' requires an argument");
        default:
            if (optopt == 0) {
                const std::string typed = args[optind - 1];
                return failure("unrecognized option '" + typed.substr(0, typed.find('=')) + "'");
            }
            for (const option *l = LONG_OPTIONS; l->name; ++l)
                if (l->val == optopt)
                    return failure(std::string("option '--") + l->name +
                                   "' doesn't allow an argument");
            return failure(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
        }
    }
    if (optind < argc)
        return failure(std::string("unexpected argument '") + args[optind] + "'");
    return o;
}

int report_lobby_options(const LobbyOptions &o) {
    switch (o.action) {
    case LobbyAction::ShowHelp:
        std::fputs(USAGE, stdout);
        return EXIT_SUCCESS;
    case LobbyAction::ShowVersion:
        std::printf("pellmarsh-lobby %s\n", PELLMARSH_VERSION);
        return EXIT_SUCCESS;
    case LobbyAction::Fail:
        std::fprintf(stderr,
                     "pellmarsh-lobby: %s\nTry 'pellmarsh-lobby --help' for more information.\n",
                     o.error.c_str());
        return 2;
    case LobbyAction::Run:
        break;
    }
    return -1;
}
