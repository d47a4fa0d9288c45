// A room's code, what a host reads out to a friend and the friend types: six characters of the
// 31 digits and capital letters that cannot be taken for another (no 0, O, 1, I or L), so that
// 887 503 681 codes can be told over a phone without a slip.
#pragma once

#include <cstdint>
#include <string>

constexpr int ROOM_CODE_LENGTH = 6;
constexpr char ROOM_CODE_ALPHABET[] = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr uint32_t ROOM_CODE_SYMBOLS = sizeof ROOM_CODE_ALPHABET - 1;
// 31 to the 6th: every code is a number below this, its first character the most significant.
constexpr uint32_t ROOM_CODE_COUNT = ROOM_CODE_SYMBOLS * ROOM_CODE_SYMBOLS * ROOM_CODE_SYMBOLS *
                                     ROOM_CODE_SYMBOLS * ROOM_CODE_SYMBOLS * ROOM_CODE_SYMBOLS;

struct RoomCode {
    uint32_t number = 0;
    bool operator==(const RoomCode &o) const { return number == o.number; }
    bool operator!=(const RoomCode &o) const { return number != o.number; }
};

// The six characters, capitals.
std::string room_code_text(RoomCode code);
// A code as a person types it: exactly six characters of the alphabet, small letters taken as
// capitals; false for anything else (a space, a 0 for an O, a seventh character).
bool room_code_parse(const std::string &text, RoomCode &code);
// The same for six characters as they cross the wire, where only capitals are written.
bool room_code_from_wire(const uint8_t *six, RoomCode &code);

// A code drawn from the kernel's cryptographic source (getrandom), every code as likely as any
// other: codes are what keeps a stranger out of a room, so they must not be guessed from the
// ones seen before. False when the kernel gives no random bytes.
bool room_code_random(RoomCode &code);
// Eight random bytes from the same source, for the tickets that prove a room's own members.
bool random_u64(uint64_t &value);
