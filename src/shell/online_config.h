// Online play's part of the configuration file: the section
//   [online]
//   lobby = HOST[:PORT]
// names the lobby when --lobby names none; and the lobby the build was given, when neither does.
#pragma once

#include <string>
#include <vector>

struct OnlineConfig {
    // "" for none; port 0 for the lobby's own.
    std::string lobby_host;
    int lobby_port = 0;
};

// Whether a section, brackets and all, is online play's.
bool is_online_section(const std::string &section);
// Reads the [online] section of the configuration text set last (shell/config_text.h): an entry
// that cannot be used is one line in problems, naming `file`, and is ignored.
void read_online_section(const std::string &file, OnlineConfig &c,
                         std::vector<std::string> &problems);
// The section in the file's format; "" when it names no lobby.
std::string format_online(const OnlineConfig &c);

// The lobby this build was given (the PELLMARSH_DEFAULT_LOBBY option, HOST or HOST:PORT), "" when
// none: a packager's choice, empty unless one sets it.
const char *default_lobby();
