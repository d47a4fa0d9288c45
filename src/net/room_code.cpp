#include "net/room_code.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace {

// The symbol's place in the alphabet, or -1.
int symbol_of(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    const char *at = std::strchr(ROOM_CODE_ALPHABET, c);
    return c != '\0' && at ? static_cast<int>(at - ROOM_CODE_ALPHABET) : -1;
}

bool parse_six(const char *six, bool capitals_only, RoomCode &code) {
    uint32_t n = 0;
    for (int i = 0; i < ROOM_CODE_LENGTH; ++i) {
        if (capitals_only && six[i] >= 'a' && six[i] <= 'z')
            return false;
        const int s = symbol_of(six[i]);
        if (s < 0)
            return false;
        n = n * ROOM_CODE_SYMBOLS + static_cast<uint32_t>(s);
    }
    code.number = n;
    return true;
}

bool random_bytes(void *out, size_t size) {
    auto *p = static_cast<uint8_t *>(out);
    size_t got = 0;
    // getrandom gives up to 256 bytes whole once the pool is ready; a signal may cut it short.
    for (int tries = 0; got < size && tries < 8; ++tries) {
        const ssize_t n = getrandom(p + got, size - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR)
            return false;
    }
    return got == size;
}

} // namespace

std::string room_code_text(RoomCode code) {
    std::string text(ROOM_CODE_LENGTH, ROOM_CODE_ALPHABET[0]);
    uint32_t n = code.number % ROOM_CODE_COUNT;
    for (int i = ROOM_CODE_LENGTH - 1; i >= 0; --i) {
        text[i] = ROOM_CODE_ALPHABET[n % ROOM_CODE_SYMBOLS];
        n /= ROOM_CODE_SYMBOLS;
    }
    return text;
}

bool room_code_parse(const std::string &text, RoomCode &code) {
    return text.size() == ROOM_CODE_LENGTH && parse_six(text.data(), false, code);
}

bool room_code_from_wire(const uint8_t *six, RoomCode &code) {
    return parse_six(reinterpret_cast<const char *>(six), true, code);
}

bool room_code_random(RoomCode &code) {
    // The largest multiple of the count below 2^32: a draw at or above it is drawn again, so that
    // no code comes up more often than another (a plain modulo would favour the low ones).
    constexpr uint32_t FAIR = UINT32_MAX / ROOM_CODE_COUNT * ROOM_CODE_COUNT;
    for (int tries = 0; tries < 64; ++tries) {
        uint32_t r;
        if (!random_bytes(&r, sizeof r))
            return false;
        if (r < FAIR) {
            code.number = r % ROOM_CODE_COUNT;
            return true;
        }
    }
    return false;
}

bool random_u64(uint64_t &value) {
    return random_bytes(&value, sizeof value);
}
