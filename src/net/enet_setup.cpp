/*
 * Starts ENet at most once and wraps its address calls. The outcome is kept in a function's
 * static, so later calls cost nothing and a failed start is not tried again.
 */
#include "net/enet_setup.h"

#include <enet/enet.h>

#include <cstdlib>

void start_enet() {
    static const bool started = [] {
        if (enet_initialize() != 0)
            return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    (void)started;
}

std::string address_text(uint32_t host, uint16_t port) {
    return ip_text(host) + ":" + std::to_string(port);
}

std::string ip_text(uint32_t host) {
    ENetAddress a;
    a.host = host;
    a.port = 0;
    char ip[16] = "?";
    enet_address_get_host_ip(&a, ip, sizeof ip);
    return ip;
}

bool resolve_ipv4(const std::string &name, uint32_t &host) {
    start_enet();
    ENetAddress a;
    if (enet_address_set_host(&a, name.c_str()) != 0)
        return false;
    host = a.host;
    return true;
}
