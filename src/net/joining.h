// Joining a game a little at a time, so that a screen goes on drawing while it waits: by address,
// or by a room code through a lobby (which introduces the two, then the link connects directly
// or through the lobby's relay). The command line steps it in a loop of its own before any window
// opens; a screen steps it once a tick.
#pragma once

#include "net/link.h"
#include "net/lobby_client.h"

#include <string>
#include <vector>

// A joiner gives the lobby this long in all: its answer (5 s), the punches and the relay's
// request (3 s and the lobby's answer), with room to spare on a slow network.
constexpr double JOIN_LOBBY_SECONDS = 15;

struct Joining {
    enum class Phase {
        // By code: the lobby is asked, then the two open the way to each other.
        Lobby,
        // The link waits for the other side's hello.
        Connecting,
        Joined,
        Failed,
    };
    Phase phase = Phase::Failed;
    NetLink *link = nullptr;
    // What the link connects to, as the lines name it: "HOST:PORT", or "room CODE" (and, once
    // it is so, "through the lobby's relay").
    std::string named;
    // By code: the lobby as named and found, its client, the room, and since when it is asked.
    std::string lobby_name;
    NetAddress lobby;
    LobbyClient client;
    RoomCode code;
    double asked_at = 0;
    // Joined through the lobby's relay rather than directly.
    bool relayed = false;
    // The time of the last step, for the lobby's datagrams that arrive during it.
    double now = 0;
    // Why it failed: in one line, as the command line says it, and in the two lines of the field
    // a screen has for it.
    std::string error;
    std::string gist;
};

// Each starts a join through `link`, which it opens; false, with the phase Failed and the line in
// `error`, when the name cannot be found or no socket opens. The lobby's port 0 is its own. The
// Joining must stay where it is until it is done: the link hands it the lobby's datagrams.
bool join_by_address(Joining &j, NetLink &link, const std::string &host, uint16_t port,
                     uint8_t our_kind, double now);
bool join_by_code(Joining &j, NetLink &link, const std::string &lobby_host, uint16_t lobby_port,
                  RoomCode code, uint8_t our_kind, double now);
// The lobby as the player named it (port 0 for the lobby's own), for the host's client and the
// joiner's alike: `name` as the lines say it ("HOST:PORT"), `lobby` where it was found, and
// `client` sending through `link`. False, with the line in `error`, when the name is not found.
bool wire_lobby_client(LobbyClient &client, NetLink &link, const std::string &host, uint16_t port,
                       NetAddress &lobby, std::string &name, std::string &error);
// Services the link for up to `ms` and moves the join on: a refusal or silence ends it Failed,
// with the link closed.
void joining_step(Joining &j, uint32_t ms, double now);
// Whether it has yet to end, joined or not.
bool joining_on(const Joining &j);
// Gives up a join that has not ended: the link is closed and the lobby is told nothing more.
void joining_give_up(Joining &j);
// What it waits for, in a line: "asking the lobby at HOST:PORT for room K7XP2M ...",
// "connecting to 192.0.2.7:7355 ...".
std::string joining_line(const Joining &j);

// A lobby's refusal or silence, as a joiner's line says it; "" for an event that is none.
std::string lobby_refusal_text(const LobbyEvent &e, const std::string &lobby_name);
// This machine's addresses with the link's port: where the other may find it on a network the two
// share, for the lobby to pass on.
std::vector<NetAddress> link_own_addresses(const NetLink &link);
