// Join by address: HOST or HOST:PORT, a name or an IPv4 address, the game's own port 7355 when
// none is typed.
#pragma once

#include "screens/text_field.h"
#include "shell/screen.h"

#include <cstdint>
#include <string>

// The address as it stands: kept when the screen comes back after a join that failed.
extern TextField address_entry_field;
// Once the screen is done: whether an address was handed in (false when it went back), and its
// host and port.
extern bool address_entry_chosen;
extern std::string address_entry_host;
extern uint16_t address_entry_port;

extern const Screen address_entry_screen;
