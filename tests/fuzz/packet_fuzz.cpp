// libFuzzer's entry for the message decoder, which reads whatever arrives at the game's port:
// whatever the bytes, it says yes or no in one line and never reads outside them; what it takes,
// it writes back to the very same bytes, so that no two byte strings mean one message.
#include "net/protocol.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    NetMessage m;
    std::string error;
    if (!net_decode(data, size, m, error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> again = net_encode(m);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
        std::abort();
    return 0;
}
