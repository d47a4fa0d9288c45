/*
 * Turns argv into an Options value, and answers the actions that end the program before a game
 * starts. parse_options reads the options one by one into Settings, returning at the first
 * mistake, then checks the combinations and last any stray word. A mistake is never printed while
 * parsing: it travels as a Fail action with its text, and report_options prints it and picks the
 * exit status. The host and port parser is shared with the configuration file's [online] section,
 * so both accept the same addresses.
 */
#include "shell/options.h"

#include "shell/config_file.h"
#include "shell/getopt_args.h"
#include "video/video_writer.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#ifndef PELLMARSH_VERSION
#error "PELLMARSH_VERSION comes from the build"
#endif

namespace {

// Long-only options get values outside the range of characters.
enum {
    OPT_VERSION = 256,
    OPT_SCALE,
    OPT_LOW_CPU,
    OPT_CONFIG,
    OPT_PRINT_CONFIG,
    OPT_REPLAY,
    OPT_CHECK,
    OPT_EXPORT,
    OPT_RECORD,
    OPT_HOST,
    OPT_JOIN,
    OPT_DELAY,
    OPT_LOBBY,
    OPT_ROOM,
};

// The leading colon makes getopt_long return ':' for a missing argument instead of '?', which
// GetoptArgs::error needs to tell the two apart. The double colon after c makes its value
// optional, and then it counts only when joined on, as in -chard.
const char SHORT_OPTIONS[] = ":hwfmc::";
// GetoptArgs::error finds an option's name by its last field, so two options must not share a
// value there. The all-null entry ends the table for getopt_long and for that search alike.
const option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, OPT_VERSION},
    {"window", no_argument, nullptr, 'w'},
    {"fullscreen", no_argument, nullptr, 'f'},
    {"scale", required_argument, nullptr, OPT_SCALE},
    {"mute", no_argument, nullptr, 'm'},
    {"low-cpu", no_argument, nullptr, OPT_LOW_CPU},
    // The controls' configuration.
    {"config", required_argument, nullptr, OPT_CONFIG},
    {"print-config", no_argument, nullptr, OPT_PRINT_CONFIG},
    {"computer", optional_argument, nullptr, 'c'},
    // Replays.
    {"replay", required_argument, nullptr, OPT_REPLAY},
    {"check", no_argument, nullptr, OPT_CHECK},
    {"export", required_argument, nullptr, OPT_EXPORT},
    {"record", required_argument, nullptr, OPT_RECORD},
    // Online play.
    {"host", optional_argument, nullptr, OPT_HOST},
    {"join", optional_argument, nullptr, OPT_JOIN},
    {"delay", required_argument, nullptr, OPT_DELAY},
    {"lobby", required_argument, nullptr, OPT_LOBBY},
    {"room", required_argument, nullptr, OPT_ROOM},
    {nullptr, 0, nullptr, 0},
};

// The ranges and defaults are spelled out in the text, so a change to SCALE_MIN, SCALE_MAX,
// SCALE_DEFAULT or INPUT_DELAY_MAX has to be made here by hand as well.
const char USAGE[] =
    "Usage: pellmarsh [OPTION]...\n"
    "A two-player arcade game: carry the red balls into your own goal circle.\n"
    "\n"
    "Everything is on the title menu: Start, Computer, Online, Replays, Options (the\n"
    "controls, the sound, the display, the colours), Instructions and Exit. The\n"
    "options below are for those who want them; one given here wins over the\n"
    "configuration file for this run and is not written to it.\n"
    "\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "  -f, --fullscreen  play full screen at the desktop's resolution, the picture at the\n"
    "                    largest whole scale that fits (the default)\n"
    "  -w, --window      play in a 640x480 window\n"
    "      --scale=N     play in a window of N times 320x240 (N from 1 to 4, default 2);\n"
    "                    with --export, the video's size, each pixel an NxN block\n"
    "  -m, --mute        play without any sound; the sound system is not started\n"
    "      --low-cpu     draw once per game tick instead of as often as possible\n"
    "  -c, --computer[=LEVEL]\n"
    "                    play alone: the computer plays player 2 at LEVEL, easy,\n"
    "                    normal (the default) or hard\n"
    "      --config=FILE read the settings from FILE, and write the menus' changes to it,\n"
    "                    not $XDG_CONFIG_HOME/pellmarsh/pellmarsh.cfg (~/.config/pellmarsh/...)\n"
    "      --print-config\n"
    "                    print the settings in effect, in that file's format, and exit\n"
    "      --replay=FILE watch the match kept in FILE, then its final scores; F runs it\n"
    "                    four times as fast, Escape leaves\n"
    "      --check       with --replay: replay it with no display, print the final scores\n"
    "                    and state hash, and exit 0 if they are what FILE recorded, else 1\n"
    "      --export=OUT  with --replay: write the match as a video file OUT and exit, with\n"
    "                    no display: OUT.mp4 is H.264 with AAC sound, OUT.webm VP9 with Opus\n"
    "      --record=DIR  keep every match of this run in DIR as well, named by its time\n"
    "      --host[=PORT] play online: wait for a player on UDP port PORT (7355)\n"
    "      --join[=HOST[:PORT]]\n"
    "                    play online: join the game hosted at HOST (a name or an IPv4\n"
    "                    address), or without HOST the first found on the local network\n"
    "      --delay=N     with --host: hold the controls back N ticks, 0 to 3 (0), to spare\n"
    "                    corrections on a slow link\n"
    "      --lobby=HOST[:PORT]\n"
    "                    play online through the lobby at HOST (UDP port 7356): with\n"
    "                    --host, get a room code for your friend; no port to forward\n"
    "      --room=CODE   join the game whose room code is CODE, through the lobby of\n"
    "                    --lobby or of the configuration file's [online] lobby = HOST\n"
    "Online, each player plays with player 1's keys and the first pad; with --computer,\n"
    "the computer plays this machine's player.\n"
    "Every match played is kept in $XDG_STATE_HOME/pellmarsh/last.replay\n"
    "(or ~/.local/state/pellmarsh/last.replay).\n"
    "\n"
    "Player 1: arrow keys, M blast, Space let go. Player 2: W A S D, U blast, Y let go.\n"
    "Game pads: the first plays player 1, the second player 2; stick or d-pad moves,\n"
    "button 1 blasts, button 2 lets go, Start pauses, Back leaves the match. The file\n"
    "changes all this. P or Pause pauses a match; P, Pause or Space goes on.\n"
    "Menus: Up and Down, Space chooses, Escape goes back or quits, Left and Right\n"
    "change a value; on a pad, button 1 or Start chooses and button 2 goes back.\n"
    "F11 or Alt+Enter switches between full screen and the window at any time.\n"
    "On several monitors full screen spans the whole X screen; play in a window there.\n";

// The whole text must be a number: "2x" stops at the x and is refused, and an empty text leaves
// end at its start. A number too big for long is clamped by strtol to a limit far outside the
// range, so it fails without a look at errno. On failure scale keeps its value.
bool parse_scale(const char *text, int &scale) {
    char *end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < SCALE_MIN || n > SCALE_MAX)
        return false;
    scale = static_cast<int>(n);
    return true;
}

// The computer opponent's levels, by name; a level given apart from its option is a slip
// worth naming, since getopt takes an optional value only when it is joined on.
const char *const LEVEL_NAMES[] = {"off", "easy", "normal", "hard"};
// Off is left out, so --computer=off is refused even though LEVEL_NAMES has a word for it.
const ComputerLevel LEVELS[] = {ComputerLevel::Easy, ComputerLevel::Normal, ComputerLevel::Hard};

// A null text is what getopt gives for an option without its optional value, and means Normal.
// Otherwise the match is exact, capitals included, and level is left alone when nothing matches.
bool parse_level(const char *text, ComputerLevel &level) {
    if (!text) {
        level = ComputerLevel::Normal;
        return true;
    }
    for (ComputerLevel l : LEVELS)
        if (std::string(text) == computer_level_name(l)) {
            level = l;
            return true;
        }
    return false;
}

std::string level_error(const char *text) {
    return std::string("invalid level '") + text + "'; give easy, normal or hard";
}

std::string detached_level_error(const char *text) {
    return std::string("unexpected argument '") + text + "'; give the level as --computer=" + text;
}

// A port as typed: a whole number from 1 to 65535 and nothing else.
bool parse_port(const std::string &text, int &port) {
    // The limit of five digits also keeps std::stoi from overflowing and throwing: 99999 is the
    // most it can see. "65536" gets through here and is stopped by the range below, as is "0".
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(text);
    // port is already written when the range refuses it, so callers must go by the result and not
    // by the value.
    return port >= 1 && port <= 65535;
}

// Starts from a fresh Options, so the settings read before the mistake are dropped and the caller
// gets the error alone.
Options failure(std::string error) {
    Options o;
    o.action = OptionsAction::Fail;
    o.error = std::move(error);
    return o;
}

} // namespace

// Splits at the first colon: "attic-pc:7000" gives "attic-pc" and 7000. "attic-pc:" is refused for
// its empty port, and "a:1:2" because "1:2" is not all digits. The name is checked for its
// characters alone and is not looked up. host is overwritten even when the text is refused.
bool parse_host_and_port(const std::string &text, std::string &host, int &port) {
    const size_t colon = text.find(':');
    // Without a colon the position is npos, and substr then takes the whole text.
    host = text.substr(0, colon);
    if (host.empty() || host.find_first_not_of(
                            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") !=
                            std::string::npos)
        return false;
    if (colon == std::string::npos) {
        port = 0;
        return true;
    }
    return parse_port(text.substr(colon + 1), port);
}

// Options are taken in the order typed, so for a repeated one that sets a single value the last
// wins. Rules that involve two options wait until the loop is over, since either may come first.
Options parse_options(int argc, const char *const *argv) {
    // Must live until the function returns: args, and the optarg values cut from it, point into
    // the strings it owns. What is kept goes into Settings as a std::string or a number, so
    // nothing returned points back here.
    GetoptArgs getopt_args(argc, argv);
    char **args = getopt_args.argv();
    Options o;
    int c;
    // By default glibc's getopt_long moves words that are not options to the end of args as it
    // goes. That is why the check after the loop can find the first of them at optind.
    while ((c = getopt_long(argc, args, SHORT_OPTIONS, LONG_OPTIONS, nullptr)) != -1) {
        switch (c) {
        case 'h':
            // Returns at once, so nothing after it is looked at: "--help --scale=9" shows the
            // help, while "--scale=9 --help" reports the scale.
            o.action = OptionsAction::ShowHelp;
            return o;
        case OPT_VERSION:
            o.action = OptionsAction::ShowVersion;
            return o;
        case 'w':
            o.settings.windowed = true;
            // Makes settings_with leave the file's display preferences out, both the full-screen
            // choice and the scale.
            o.settings.display_chosen = true;
            break;
        case 'f':
            o.settings.windowed = false;
            // Undoes an earlier --scale, so "--scale=3 -f" leaves the window that F11 switches to
            // at the default size. -w does not reset it: "--scale=3 -w" stays at 3.
            o.settings.scale = SCALE_DEFAULT;
            o.settings.display_chosen = true;
            break;
        case OPT_SCALE:
            if (!parse_scale(optarg, o.settings.scale))
                return failure(std::string("invalid scale '") + optarg +
                               "'; give a whole number from " + std::to_string(SCALE_MIN) + " to " +
                               std::to_string(SCALE_MAX));
            o.settings.windowed = true;
            o.settings.display_chosen = true;
            break;
        case 'm':
            o.settings.mute = true;
            break;
        case OPT_LOW_CPU:
            o.settings.low_cpu = true;
            break;
        // The controls' configuration: a file that is not there is a mistake on the command
        // line; one that is there but will not do is the game's to complain about.
        case OPT_CONFIG: {
            struct stat st;
            // Just the two errors that mean the path does not exist are refused; a failure such as
            // a denied permission goes on to whoever loads the file.
            if (stat(optarg, &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
                return failure(std::string("configuration file '") + optarg + "' does not exist");
            o.settings.config_file = optarg;
            break;
        }
        case OPT_PRINT_CONFIG:
            // Does not return as --help does, because a --config further along still decides which
            // file is printed.
            o.action = OptionsAction::PrintConfig;
            break;
        case 'c':
            // Without a value optarg is null, but parse_level accepts that, so level_error is
            // never handed a null.
            if (!parse_level(optarg, o.settings.computer))
                return failure(level_error(optarg));
            break;
        case OPT_REPLAY:
            o.settings.replay_file = optarg;
            break;
        case OPT_CHECK:
            o.settings.check = true;
            break;
        // The file's name says its format, so a name that says none is a slip caught here,
        // before the replay is even read.
        case OPT_EXPORT: {
            VideoFormat format;
            // The format itself is dropped; the call serves to test the name.
            if (!video_format_of(optarg, format))
                return failure(std::string("cannot export to '") + optarg +
                               "': the name must end in .mp4 or .webm");
            o.settings.export_file = optarg;
            break;
        }
        // A folder that is not there yet is made when the first match is kept; a file in its
        // place is a slip on the command line.
        case OPT_RECORD: {
            struct stat st;
            // An empty record_dir means that nothing extra is kept, so an empty name would
            // otherwise be ignored without a word.
            if (optarg[0] == '\0')
                return failure("option '--record' needs a folder");
            // stat follows symbolic links, so a link to a folder is accepted.
            if (stat(optarg, &st) == 0 && !S_ISDIR(st.st_mode))
                return failure(std::string("'") + optarg + "' is not a folder to record in");
            o.settings.record_dir = optarg;
            break;
        }
        case OPT_HOST:
            o.settings.online = OnlineRole::Host;
            // Clears a port left by an earlier --host or --join, since without a value the parser
            // below is not called: "--host=7000 --host" ends with 0, the game's own.
            o.settings.port = 0;
            if (optarg && !parse_port(optarg, o.settings.port))
                return failure(std::string("invalid port '") + optarg +
                               "'; give a whole number from 1 to 65535");
            break;
        case OPT_JOIN:
            o.settings.online = OnlineRole::Join;
            o.settings.port = 0;
            // A plain --join after "--join=attic-pc" goes back to the first game found on the
            // local network.
            o.settings.join_host.clear();
            if (optarg && !parse_host_and_port(optarg, o.settings.join_host, o.settings.port))
                return failure(std::string("invalid address '") + optarg +
                               "'; give HOST or HOST:PORT, HOST a name or an IPv4 address");
            break;
        case OPT_LOBBY:
            if (!parse_host_and_port(optarg, o.settings.lobby_host, o.settings.lobby_port))
                return failure(std::string("invalid lobby '") + optarg +
                               "'; give HOST or HOST:PORT, HOST a name or an IPv4 address");
            break;
        case OPT_ROOM:
            // Sets the role itself, so --room works without a --join beside it.
            o.settings.online = OnlineRole::Join;
            o.settings.room = optarg;
            break;
        case OPT_DELAY: {
            char *end = nullptr;
            const long n = std::strtol(optarg, &end, 10);
            // 0 is a real choice here, distinct from the default of -1 that stands for no --delay
            // at all.
            if (end == optarg || *end != '\0' || n < 0 || n > INPUT_DELAY_MAX)
                return failure(std::string("invalid delay '") + optarg + "'; give 0 to " +
                               std::to_string(INPUT_DELAY_MAX));
            o.settings.input_delay = static_cast<int>(n);
            break;
        }
        default:
            // Reached for ':' and '?'. The text is built from optopt and optind, which the next
            // getopt_long call would change, so it has to be asked for now.
            return failure(getopt_args.error(c, LONG_OPTIONS));
        }
    }
    // --print-config skips these rules, as it starts no match. The first rule broken gives the
    // message, so --check with --export and no --replay is told about --check.
    if (o.action == OptionsAction::Play) {
        const Settings &st = o.settings;
        if (st.check && st.replay_file.empty())
            return failure("option '--check' needs --replay=FILE");
        if (!st.export_file.empty() && st.replay_file.empty())
            return failure("option '--export' needs --replay=FILE");
        if (!st.export_file.empty() && st.check)
            return failure("options '--check' and '--export' cannot be used together");
        // A replay says itself who played it and is not played again.
        if (!st.replay_file.empty() && st.computer != ComputerLevel::Off)
            return failure("option '--computer' cannot be used with --replay");
        if (!st.replay_file.empty() && !st.record_dir.empty())
            return failure("option '--record' cannot be used with --replay");
        if (!st.replay_file.empty() && st.online != OnlineRole::Off)
            return failure("options '--host' and '--join' cannot be used with --replay");
        // Any value from 0 up shows that --delay was given, so even --delay=0 is refused without
        // --host.
        if (st.input_delay >= 0 && st.online != OnlineRole::Host)
            return failure("option '--delay' goes with --host, whose choice it is");
        if (!st.room.empty() && st.online != OnlineRole::Join)
            return failure("options '--host' and '--room' cannot be used together");
        if (!st.room.empty() && !st.join_host.empty())
            return failure("options '--join' and '--room' cannot be used together");
        // A join by address or on the local network does not go through a lobby; only one by room
        // code does. A lobby named in the configuration file is not seen here and so does not
        // clash with --join.
        if (!st.lobby_host.empty() && st.online == OnlineRole::Join && st.room.empty())
            return failure("option '--lobby' goes with --host or --room");
        if (!st.lobby_host.empty() && st.online == OnlineRole::Off)
            return failure("option '--lobby' goes with --host or --room");
    }
    // Runs for --print-config too, so a stray word is an error there as well.
    if (optind < argc) {
        ComputerLevel level;
        // For "--computer hard" getopt sees no value and the level becomes Normal, with "hard"
        // left over as a stray word; the message then suggests --computer=hard. A word that is no
        // level, or one without --computer, gets the plain message. The level parsed here is
        // thrown away.
        if (o.settings.computer != ComputerLevel::Off && parse_level(args[optind], level))
            return failure(detached_level_error(args[optind]));
        return failure(std::string("unexpected argument '") + args[optind] + "'");
    }
    return o;
}

const char *computer_level_name(ComputerLevel level) {
    // The level's number is the index, so LEVEL_NAMES must keep the order of ComputerLevel and
    // gain a name whenever a level is added.
    return LEVEL_NAMES[static_cast<int>(level)];
}

const char *usage_text() {
    return USAGE;
}

std::string version_text() {
    return std::string("pellmarsh ") + PELLMARSH_VERSION + "\n";
}

// Text the player asked for goes to stdout with success, and a mistake goes to stderr with status
// 2, so a script can tell them apart.
int report_options(const Options &o) {
    switch (o.action) {
    case OptionsAction::ShowHelp:
        std::fputs(usage_text(), stdout);
        return EXIT_SUCCESS;
    case OptionsAction::ShowVersion:
        std::fputs(version_text().c_str(), stdout);
        return EXIT_SUCCESS;
    case OptionsAction::PrintConfig:
        // An empty config_file stands for the user's own file, so the action works with or without
        // --config.
        std::fputs(format_config(load_config(o.settings.config_file)).c_str(), stdout);
        return EXIT_SUCCESS;
    case OptionsAction::Fail:
        std::fprintf(stderr, "pellmarsh: %s\nTry 'pellmarsh --help' for more information.\n",
                     o.error.c_str());
        return 2;
    case OptionsAction::Play:
        break;
    }
    // Reached for Play. No exit status is negative, so the caller can take -1 as the sign to go on
    // and start the game.
    return -1;
}
