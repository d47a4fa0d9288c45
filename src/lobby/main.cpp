// pellmarsh-lobby: the lobby value of lobby/lobby.h around one UDP socket. The loop is thin on
// purpose: it reads what arrives, hands it to the value with the time, sends what the value
// queued, and lets the clock close what went quiet.
#include "lobby/lobby.h"
#include "lobby/lobby_options.h"
#include "shell/steady_clock.h"

#include <enet/enet.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// A pass waits this long at most for a datagram, so that the clock's work and a stop signal
// that came between two waits are never held up for long.
constexpr enet_uint32 WAIT_MS = 200;
// Datagrams read in one pass before the clock's work has its turn.
constexpr int READS_PER_PASS = 256;
// The largest datagram taken: ENet's never exceed its 4096-byte maximum MTU.
constexpr size_t DATAGRAM_MAX = 4096;
// The clock's work is done in small steps this often.
constexpr double TICK_SECONDS = 0.05;

volatile std::sig_atomic_t stop_signal = 0;
void on_stop(int sig) {
    stop_signal = sig;
}

void flush_log(Lobby &lobby) {
    for (const std::string &l : lobby.log)
        std::fprintf(stderr, "pellmarsh-lobby: %s\n", l.c_str());
    lobby.log.clear();
}

void send_all(ENetSocket socket, LobbyOutbox &outbox) {
    for (const LobbyOutbox::Send &s : outbox.sends) {
        ENetAddress to;
        to.host = s.to.host;
        to.port = s.to.port;
        ENetBuffer b;
        b.data = outbox.bytes.data() + s.offset;
        b.dataLength = s.size;
        enet_socket_send(socket, &to, &b, 1);
    }
    outbox.clear();
}

ENetSocket open_socket(uint16_t port) {
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL)
        return socket;
    ENetAddress any;
    any.host = ENET_HOST_ANY;
    any.port = port;
    if (enet_socket_bind(socket, &any) != 0) {
        const int why = errno;
        enet_socket_destroy(socket);
        errno = why;
        return ENET_SOCKET_NULL;
    }
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    // Room for a burst of a thousand relayed matches while a pass runs.
    enet_socket_set_option(socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
    enet_socket_set_option(socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
    return socket;
}

void run(ENetSocket socket, Lobby &lobby) {
    LobbyOutbox outbox;
    uint8_t datagram[DATAGRAM_MAX];
    double next_tick = steady_seconds() + TICK_SECONDS;
    while (!stop_signal) {
        enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
        if (enet_socket_wait(socket, &wait, WAIT_MS) != 0)
            wait = 0;
        for (int n = 0; n < READS_PER_PASS && (wait & ENET_SOCKET_WAIT_RECEIVE); ++n) {
            ENetAddress from;
            ENetBuffer b;
            b.data = datagram;
            b.dataLength = sizeof datagram;
            const int got = enet_socket_receive(socket, &from, &b, 1);
            // 0: nothing more for now; -1: an error, or a datagram larger than any of ours,
            // which ENet reports as one.
            if (got == 0)
                break;
            if (got < 0)
                continue;
            lobby_receive(lobby, datagram, static_cast<size_t>(got), {from.host, from.port},
                          steady_seconds(), outbox);
            send_all(socket, outbox);
        }
        const double now = steady_seconds();
        if (now >= next_tick) {
            lobby_tick(lobby, now);
            next_tick = now + TICK_SECONDS;
        }
        flush_log(lobby);
    }
}

} // namespace

int main(int argc, char **argv) {
    const LobbyOptions options = parse_lobby_options(argc, argv);
    if (options.action != LobbyAction::Run)
        return report_lobby_options(options);
    if (enet_initialize() != 0) {
        std::fprintf(stderr, "pellmarsh-lobby: cannot start ENet\n");
        return 1;
    }
    // No SA_RESTART: a stop signal ends the wait at once.
    struct sigaction stop = {};
    stop.sa_handler = on_stop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);

    errno = 0;
    const ENetSocket socket = open_socket(options.port);
    if (socket == ENET_SOCKET_NULL) {
        std::fprintf(stderr, "pellmarsh-lobby: cannot listen on UDP port %u: %s\n", options.port,
                     errno == EADDRINUSE ? "it is in use by another program"
                                         : std::strerror(errno ? errno : EIO));
        enet_deinitialize();
        return 1;
    }
    Lobby lobby;
    lobby.verbose = options.verbose;
    ENetAddress bound;
    enet_socket_get_address(socket, &bound);
    std::fprintf(stderr, "pellmarsh-lobby: listening on UDP port %u\n", bound.port);
    run(socket, lobby);
    flush_log(lobby);
    const LobbyCounters &c = lobby.counters;
    std::fprintf(stderr,
                 "pellmarsh-lobby: stopped by signal %d with %zu rooms open; relayed %llu "
                 "datagrams, %llu bytes to hosts and %llu to joiners\n",
                 static_cast<int>(stop_signal), lobby.rooms.size(),
                 static_cast<unsigned long long>(c.relayed),
                 static_cast<unsigned long long>(c.relayed_to_hosts),
                 static_cast<unsigned long long>(c.relayed_to_joiners));
    enet_socket_destroy(socket);
    enet_deinitialize();
    return 0;
}
