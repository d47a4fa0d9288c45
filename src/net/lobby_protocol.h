// What a game and a lobby say to each other over UDP, and what two games send each other to open
// their routers (the hole punch): a host registers and keeps its room alive, a joiner gives the
// room's code, the lobby introduces the two to each other, and where they cannot reach each other
// it relays their datagrams. Every datagram has a fixed size for its type and is checked whole
// before use. The lobby's answer to a datagram never holds more bytes than the datagram did, so
// that a forged source address gets nobody more than was sent: the requests whose answers are
// larger carry zeros to make up the difference.
#pragma once

#include "net/room_code.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The UDP port a lobby listens on unless told otherwise: beside the game's own.
constexpr uint16_t LOBBY_DEFAULT_PORT = 7356;
// Raised whenever a message or its meaning changes. The first six bytes (the magic, this version
// and the type) keep their place in every protocol to come, so that a lobby can tell a game of
// another protocol that they differ.
constexpr uint8_t LOBBY_PROTOCOL_VERSION = 1;
// A game reports at most this many addresses of its own machine: the other tries each.
constexpr int LOBBY_PRIVATES_MAX = 4;

// An IPv4 address and port: the address in network order, the port in the machine's, as ENet
// keeps them.
struct NetAddress {
    uint32_t host = 0;
    uint16_t port = 0;
    bool operator==(const NetAddress &o) const { return host == o.host && port == o.port; }
    bool operator!=(const NetAddress &o) const { return !(*this == o); }
};
// As in "203.0.113.10:40000".
std::string net_address_text(const NetAddress &a);
// An address to send a game's datagrams to: not 0.0.0.0/8 nor multicast, reserved or broadcast
// (224.0.0.0 and above), and a port other than 0.
bool net_address_usable(const NetAddress &a);

enum class LobbyType : uint8_t {
    // Host to lobby, every few seconds: opens a room (ticket 0) or keeps the host's room alive
    // (its ticket), with the host's own addresses. Answered with CodeGiven.
    Register = 1,
    // Lobby to host: the room's code and ticket, and the host's address as the lobby saw it.
    CodeGiven = 2,
    // Joiner to lobby: a code as typed, with the joiner's own addresses. Answered with an
    // Introduce to each side, or a Refused.
    Join = 3,
    // Lobby to each side of a room: the other's address as the lobby saw it and the addresses
    // the other reported, and the room's ticket, which only the two learn.
    Introduce = 4,
    // Lobby to a game: what it asked for is refused, and why.
    Refused = 5,
    // Either side to lobby, when the two have not reached each other directly: relay us.
    RelayRequest = 6,
    // Lobby to both sides, once both asked: their datagrams to the lobby now reach the other.
    RelayReady = 7,
    // Host to lobby: the room is no longer wanted. Not answered.
    Close = 8,
    // Game to game, to each of the other's addresses: opens this side's router towards the other,
    // and says whether this side has heard the other, and (from the host) that the two are joined
    // directly. The lobby never answers one.
    Punch = 9,
};

enum class LobbyRefusal : uint8_t {
    // No room has that code (never had, or it expired).
    UnknownCode = 1,
    // The room has its joiner.
    Full = 2,
    // This source address gave too many unknown codes lately.
    RateLimited = 3,
    // The game speaks another protocol than the lobby.
    Versions = 4,
    // The lobby holds as many rooms as it may.
    Busy = 5,
};

// One message; only the members of its type are read or written.
struct LobbyMessage {
    LobbyType type = LobbyType::Register;
    // CodeGiven, Join, Introduce, Refused, RelayRequest, RelayReady, Close.
    RoomCode code;
    // The room's ticket: Register (0 for a new room), CodeGiven, Introduce, RelayRequest, Close,
    // Punch. Never 0 but in a Register.
    uint64_t ticket = 0;
    // CodeGiven: the host's address as the lobby saw it; Introduce: the other side's.
    NetAddress seen;
    // Register, Join: the sender's own addresses; Introduce: the other side's.
    NetAddress privates[LOBBY_PRIVATES_MAX];
    uint8_t private_count = 0;
    // Refused. For Versions, the lobby's protocol is `protocol`.
    LobbyRefusal reason = LobbyRefusal::UnknownCode;
    uint8_t protocol = LOBBY_PROTOCOL_VERSION;
    // Punch.
    bool heard = false;
    bool direct = false;
};

// The bytes of each type, all of them: a datagram of any other size is not that message.
constexpr size_t LOBBY_HEADER_BYTES = 6;
constexpr size_t LOBBY_ADDRESS_BYTES = 6;
constexpr size_t LOBBY_PRIVATES_BYTES = 1 + LOBBY_PRIVATES_MAX * LOBBY_ADDRESS_BYTES;
constexpr size_t LOBBY_CODE_GIVEN_BYTES =
    LOBBY_HEADER_BYTES + ROOM_CODE_LENGTH + 8 + LOBBY_ADDRESS_BYTES;
constexpr size_t LOBBY_REGISTER_BYTES = LOBBY_HEADER_BYTES + 8 + LOBBY_PRIVATES_BYTES;
constexpr size_t LOBBY_INTRODUCE_BYTES =
    LOBBY_HEADER_BYTES + ROOM_CODE_LENGTH + 8 + LOBBY_ADDRESS_BYTES + LOBBY_PRIVATES_BYTES;
// A Join sets off an Introduce to each side.
constexpr size_t LOBBY_JOIN_BYTES = 2 * LOBBY_INTRODUCE_BYTES;
constexpr size_t LOBBY_REFUSED_BYTES = LOBBY_HEADER_BYTES + 1 + ROOM_CODE_LENGTH;
constexpr size_t LOBBY_RELAY_READY_BYTES = LOBBY_HEADER_BYTES + ROOM_CODE_LENGTH;
// A RelayRequest may set off a RelayReady to each side.
constexpr size_t LOBBY_RELAY_REQUEST_BYTES = 2 * LOBBY_RELAY_READY_BYTES;
constexpr size_t LOBBY_CLOSE_BYTES = LOBBY_HEADER_BYTES + ROOM_CODE_LENGTH + 8;
constexpr size_t LOBBY_PUNCH_BYTES = LOBBY_HEADER_BYTES + 8 + 1;
static_assert(LOBBY_REGISTER_BYTES >= LOBBY_CODE_GIVEN_BYTES, "a Register's answer is no larger");
static_assert(LOBBY_REGISTER_BYTES >= LOBBY_REFUSED_BYTES, "a Register's refusal is no larger");

// Whether a datagram starts with the lobby's magic: the lobby's and the punch's messages, of any
// protocol. Anything else a lobby gets is a relayed datagram or nothing; anything else a game
// gets is ENet's or the local network's search.
bool lobby_has_magic(const uint8_t *data, size_t size);

enum class LobbyDecode {
    // Not the lobby's magic at all.
    NotLobby,
    // The lobby's magic, but not a whole message of this protocol.
    Bad,
    // A message of another protocol: `m.protocol` says which.
    OtherProtocol,
    Ok,
};

// The bytes of a message, ready for the wire.
std::vector<uint8_t> lobby_encode(const LobbyMessage &m);
// The same into `out`, which is cleared first; no allocation once it holds the largest.
void lobby_encode_into(const LobbyMessage &m, std::vector<uint8_t> &out);

// Reads one message; for anything but Ok, `error` says in one line what is wrong. Reads nothing
// outside [data, data + size).
LobbyDecode lobby_decode(const uint8_t *data, size_t size, LobbyMessage &m, std::string &error);

// The bytes of each message after the header (4 bytes of magic, u8 protocol, u8 type), numbers
// little-endian, an address as its four bytes in their usual order then u16 port, a code as its
// six capitals:
//   Register      u64 ticket; privates
//   CodeGiven     code; u64 ticket, not 0; the host's address as seen
//   Join          code; privates; zeros up to LOBBY_JOIN_BYTES
//   Introduce     code; u64 ticket, not 0; the other's address as seen; the other's privates
//   Refused       u8 reason, 1 to 5; code (the one refused, or six '2's)
//   RelayRequest  code; u64 ticket, not 0; zeros up to LOBBY_RELAY_REQUEST_BYTES
//   RelayReady    code
//   Close         code; u64 ticket, not 0
//   Punch         u64 ticket, not 0; u8 flags: 1 heard, 2 direct
// where privates are u8 count, 0 to LOBBY_PRIVATES_MAX, then LOBBY_PRIVATES_MAX addresses, each
// usable (net_address_usable) up to the count and all zeros after it. An address as seen is
// usable too. Nothing after, so that no two byte strings mean one message.
