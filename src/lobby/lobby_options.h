// The lobby's command line.
#pragma once

#include <cstdint>
#include <string>

enum class LobbyAction { Run, ShowHelp, ShowVersion, Fail };

struct LobbyOptions {
    LobbyAction action = LobbyAction::Run;
    uint16_t port = 0;
    // Whether the log names the players' addresses.
    bool verbose = false;
    // For Fail: what is wrong, without the program's name.
    std::string error;
};

// Reads argv as the program was started with it; argv itself is left as it was.
LobbyOptions parse_lobby_options(int argc, const char *const *argv);
// Prints what the action asks for and gives the exit status; for Run, returns -1 and prints
// nothing.
int report_lobby_options(const LobbyOptions &options);
