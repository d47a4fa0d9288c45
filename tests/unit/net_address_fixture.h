// An IPv4 address and port as the lobby's tests write them.
#pragma once

#include "net/lobby_protocol.h"

#include <arpa/inet.h>

inline NetAddress address(const char *ip, uint16_t port) {
    NetAddress a;
    inet_pton(AF_INET, ip, &a.host);
    a.port = port;
    return a;
}
