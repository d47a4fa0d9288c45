// The command line: what the player asked for, read before anything touches the display or sound.
#pragma once

#include "core/core.h"

#include <string>

enum class OptionsAction { Play, ShowHelp, ShowVersion, PrintConfig, Fail };

constexpr int SCALE_MIN = 1;
constexpr int SCALE_MAX = 4;
constexpr int SCALE_DEFAULT = 2;

// "easy", "normal" or "hard"; "off" for Off.
const char *computer_level_name(ComputerLevel level);

enum class OnlineRole { Off, Host, Join };
constexpr int INPUT_DELAY_MAX = 3;

struct Settings {
    bool windowed = false;
    // The window is scale times the field, at start or after F11; full screen fits the desktop.
    int scale = SCALE_DEFAULT;
    // --window, --fullscreen or --scale was given: the configuration file's display is not
    // this run's.
    bool display_chosen = false;
    bool mute = false;
    bool low_cpu = false;
    // The controls' configuration file named by --config; "" for the user's own.
    std::string config_file;
    ComputerLevel computer = ComputerLevel::Off;
    // A replay to watch (--replay), or with check to replay with no display; "" to play.
    std::string replay_file;
    bool check = false;
    // With replay_file: the video file to write it to (--export), at scale; "" to watch it.
    std::string export_file;
    // Where every match of the run is kept as well (--record); "" for nowhere.
    std::string record_dir;
    // Online play: hosting a game (--host), or joining one (--join) at join_host, or, with
    // join_host "", the first found on the local network. Port 0 is the game's own.
    OnlineRole online = OnlineRole::Off;
    int port = 0;
    std::string join_host;
    // Ticks the players' controls are held back online (--delay, the host's to choose); -1 for
    // the game's own.
    int input_delay = -1;
    // Through a lobby (--lobby=HOST[:PORT], port 0 for the lobby's own; "" for the one the
    // configuration file or the build names, which the caller looks up): with --host, a room
    // code for the friend to give; with --room=CODE, a join by that code (as typed: the caller,
    // which knows codes, checks it before anything opens).
    std::string lobby_host;
    int lobby_port = 0;
    std::string room;
};

struct Options {
    OptionsAction action = OptionsAction::Play;
    Settings settings;
    // For Fail: what is wrong, without the program's name.
    std::string error;
};

// HOST or HOST:PORT, where a host is a name or an IPv4 address (letters, digits, dots and
// dashes) and a port a whole number from 1 to 65535; port 0 when none is given.
bool parse_host_and_port(const std::string &text, std::string &host, int &port);

// Reads argv as the program was started with it; argv itself is left as it was.
Options parse_options(int argc, const char *const *argv);

// The --help text, ending with a newline.
const char *usage_text();
// The --version line, ending with a newline.
std::string version_text();

// Prints what the action asks for and gives the exit status; for Play, returns -1 and prints
// nothing. PrintConfig reads the controls' configuration file as a game would.
int report_options(const Options &options);
