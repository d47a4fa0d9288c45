// Online play: the connection to the other machine (hosted or joined), the menus of both kept
// together, and the match stepped through a rollback session on each machine.
#pragma once

#include "app/flow.h"
#include "shell/options.h"

// Before any window opens: hosts on the port, or joins the game asked for (finding one on the
// local network when no address is given). On failure says why on standard error and gives the
// exit status (1); 0 when the connection stands.
int open_online(const Settings &settings);

// The intro, then the title menu as the hub, as offline, with every match played online: START
// on either machine starts it on both, the host dealing. Returns the exit status: 0, or 1 when
// a joined game lost its host.
int run_online_flow(const ScreenSet &screens);
