// libFuzzer's entry for what arrives at a lobby's port from anyone: the decoder says yes or no in
// one line and never reads outside the bytes; what it takes, it writes back to the very same
// bytes; and the lobby itself, fed the datagram from a few addresses in turn (so that a Register
// and a Join of the corpus can meet in one room), never sends more bytes than it was sent.
#include "lobby/lobby.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    LobbyMessage m;
    std::string error;
    const LobbyDecode got = lobby_decode(data, size, m, error);
    if (got == LobbyDecode::Ok) {
        const std::vector<uint8_t> again = lobby_encode(m);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
            std::abort();
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        std::abort();
    }
    static Lobby lobby;
    static double now = 0;
    static uint16_t port = 1;
    LobbyOutbox outbox;
    now += 0.25;
    port = static_cast<uint16_t>(port % 4 + 1);
    lobby_receive(lobby, data, size, NetAddress{0x0100007f, port}, now, outbox);
    if (outbox.total() > size)
        std::abort();
    lobby_tick(lobby, now);
    return 0;
}
