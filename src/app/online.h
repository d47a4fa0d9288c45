// Online play: the connection to the other machine (hosted or joined), the menus of both kept
// together, and the match stepped through a rollback session on each machine.
#pragma once

#include "app/flow.h"
#include "net/link.h"
#include "shell/options.h"

#include <string>

// Before any window opens: hosts on the port, or joins the game asked for (finding one on the
// local network when no address is given). On failure says why on standard error and gives the
// exit status (1); 0 when the connection stands.
int open_online(const Settings &settings);

// The intro, then the title menu as the hub, as offline, with every match played online: START
// on either machine starts it on both, the host dealing. Returns the exit status: 0, or 1 when
// a joined game lost its host.
int run_online_flow(const ScreenSet &screens);

// From the menus, once the window is open. Hosting as --host does, on the port and through the
// lobby that `settings` names (if any); false with the line that says why, nothing left open.
bool host_online(const Settings &settings, std::string &error);
// The link a join from the menus connects, which online play then plays over.
NetLink &online_link();
// A join from the menus has connected online_link to `named` ("192.0.2.7:7355", "room K7XP2M").
void joined_online(const Settings &settings, const std::string &named);
// How the menu of a game online was left: Escape, Exit, the joiner's host went (or the
// connection to it was lost), or the window closed.
enum class OnlineEnd { Left, Exit, OtherGone, Closed };
// After host_online or joined_online: the title menu cut to Start, Instructions and Exit as the
// hub, every match played online, until it is left; then everything online is closed, and `why`
// says how the other machine went, for OtherGone.
OnlineEnd play_online(const ScreenSet &screens, std::string &why);
