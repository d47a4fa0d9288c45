// Online play through a lobby: a host that also registers a room and shows its code, a joiner
// that joins by code, directly after the hole punch or through the lobby's relay. The lobby's
// datagrams go out from the link's own socket and come back through it, so that the routers'
// ways opened for them serve ENet too.
#pragma once

#include "net/joining.h"
#include "net/link.h"
#include "shell/online_config.h"
#include "shell/options.h"

#include <string>

// Before anything opens: a room code that is no code, or --room with no lobby named anywhere, is
// a slip on the command line, said in the returned line ("" when all is well). A host or a
// joiner by code with no --lobby takes the configuration file's (its [online] lobby entry), or
// else the one the build was given.
std::string settle_lobby(Settings &settings, const OnlineConfig &config);
// Hosting: registers with the lobby named in `settings` (when one is), through `link`, already
// hosting. False with the reason when the lobby's name cannot be found.
bool lobby_start_hosting(NetLink &link, const Settings &settings, std::string &error);
// Joining by the room code in `settings`: the lobby introduces the two, then `link` connects
// directly or through the relay. False with the one line that says why not (an unknown code, a
// full room, a lobby that does not answer, ...).
bool lobby_join_room(NetLink &link, const Settings &settings, uint8_t our_kind, std::string &error);
// A join by code has ended, here or on a screen: the menu says how the two are joined.
void joined_through_lobby(const Joining &joining);
// Once a pass: the host's keep-alives and punches, and what the lobby said.
void lobby_pump(NetLink &link);
// The host's player went: its room is full, so a fresh one is asked for.
void lobby_player_gone(NetLink &link);
// Online play ends: a host gives its room up at once rather than fifteen seconds later, and the
// lobby is forgotten.
void lobby_stop(NetLink &link);
// What the menu says of the lobby: the host's room code and the address the lobby saw, or that
// the lobby does not answer; "" without a lobby.
std::string lobby_host_line();
// How the two are joined: "joined directly" or "joined through the lobby's relay"; "" when not
// through a lobby.
std::string lobby_joined_line(const NetLink &link);
