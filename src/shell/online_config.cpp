/*
 * Turns the [online] section into an OnlineConfig and back. Reading goes through the text
 * ConfigText already holds and collects complaints instead of stopping at the first.
 */
#include "shell/online_config.h"

#include "shell/config_text.h"
#include "shell/options.h"

#ifndef PELLMARSH_DEFAULT_LOBBY
#error "PELLMARSH_DEFAULT_LOBBY comes from the build"
#endif

namespace {

const char SECTION[] = "online";
const char ENTRY_LOBBY[] = "lobby";

} // namespace

bool is_online_section(const std::string &section) {
    return same_text(section, (std::string("[") + SECTION + "]").c_str());
}

void read_online_section(const std::string &file, OnlineConfig &c,
                         std::vector<std::string> &problems) {
    for (const std::string &entry : ConfigText::entries(SECTION)) {
        const std::string where = file + ": [" + SECTION + "] ";
        if (!same_text(entry, ENTRY_LOBBY)) {
            problems.push_back(where + quoted(entry) + ": unknown entry (lobby); it is ignored");
            continue;
        }
        const std::string value = ConfigText::value(SECTION, entry);
        // Parsed into locals first, because parse_host_and_port can write to its outputs even when
        // it refuses the text; c changes only once the whole value has passed.
        std::string host;
        int port = 0;
        if (value.size() > 8 * MAX_NAME_LENGTH || !parse_host_and_port(value, host, port)) {
            problems.push_back(where + ENTRY_LOBBY + ": " + quoted(value) +
                               " is no HOST or HOST:PORT (a name or an IPv4 address); it is "
                               "ignored");
            continue;
        }
        c.lobby_host = host;
        c.lobby_port = port;
    }
}

std::string format_online(const OnlineConfig &c) {
    if (c.lobby_host.empty())
        return "";
    // Port 0 is left out, not written as ":0", which parse_host_and_port would refuse on the next
    // read.
    return std::string("\n[") + SECTION + "]\n" + ENTRY_LOBBY + " = " + c.lobby_host +
           (c.lobby_port ? ":" + std::to_string(c.lobby_port) : "") + "\n";
}

const char *default_lobby() {
    return PELLMARSH_DEFAULT_LOBBY;
}
