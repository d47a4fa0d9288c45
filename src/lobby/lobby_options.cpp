/*
 * Turns the command line into a LobbyOptions value, and that value into output and an exit status.
 * parse_lobby_options prints nothing itself: it stops at the first help, version or faulty
 * argument and records it in `action`. report_lobby_options then prints what the action asks for.
 */
#include "lobby/lobby_options.h"

#include "net/lobby_protocol.h"
#include "shell/getopt_args.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef PELLMARSH_VERSION
#error "PELLMARSH_VERSION comes from the build"
#endif

namespace {

// Starts above the range of a char, so a long option without a short letter cannot be mistaken for
// one such as 'h'.
enum { OPT_VERSION = 256, OPT_PORT, OPT_VERBOSE };

// The entry of zeros ends the table for getopt_long.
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
    // Starts from fresh options, so a port or verbose flag read earlier is dropped.
    LobbyOptions o;
    o.action = LobbyAction::Fail;
    o.error = std::move(error);
    return o;
}

} // namespace

LobbyOptions parse_lobby_options(int argc, const char *const *argv) {
    GetoptArgs getopt_args(argc, argv);
    char **args = getopt_args.argv();
    LobbyOptions o;
    o.port = LOBBY_DEFAULT_PORT;
    int c;
    // The leading colon keeps getopt_long from printing errors and makes it return ':' for a
    // missing argument; that and '?' both reach the default case.
    while ((c = getopt_long(argc, args, ":h", LONG_OPTIONS, nullptr)) != -1) {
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
            // strtol would take blanks, a sign or an empty string, so the first character must be
            // a digit. "80x" fails at `end`, and a number too large for a long comes back as
            // LONG_MAX, which is above 65535.
            if (optarg[0] < '0' || optarg[0] > '9' || *end != '\0' || port < 0 || port > 65535)
                return failure(std::string("invalid port '") + optarg +
                               "'; give a whole number from 0 to 65535");
            o.port = static_cast<uint16_t>(port);
            break;
        }
        case OPT_VERBOSE:
            o.verbose = true;
            break;
        default:
            return failure(getopt_args.error(c, LONG_OPTIONS));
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
        // Differs from the 1 that main returns when the lobby cannot start.
        return 2;
    case LobbyAction::Run:
        break;
    }
    return -1;
}
