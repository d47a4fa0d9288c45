// libFuzzer's entry for the replay reader: whatever the bytes, it says yes or no and never reads
// outside them; what it takes, it writes back to the very same bytes, and the match it holds
// steps to its end.
#include "match/replay.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Replay r;
    std::string error;
    if (!decode_replay(data, size, r, error)) {
        if (error.empty() || error.find('\n') != std::string::npos)
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> again = encode_replay(r);
    if (again.size() != size || std::memcmp(again.data(), data, size) != 0)
        std::abort();
    replay_outcome(r);
    return 0;
}
