/*
 * Turns a LobbyMessage into the fixed-size datagram of its type and back. Encoding appends the
 * header and then the type's fields to a ByteWriter, and fills with zeros up to the size in
 * size_of. Decoding runs a Decoder once over the bytes: header first, then exact size, then the
 * fields in the order they were written, then the padding, stopping at the first thing wrong with
 * a line of text about it. The two directions share only the constants and size_of, so a change to
 * a message's fields has to be made in lobby_encode_into, in Decoder::body and in the size
 * constant together.
 */
#include "net/lobby_protocol.h"

#include "core/bytes.h"

#include <arpa/inet.h>

#include <cstring>

namespace {

// ENet's datagrams start with a 16-bit word, high byte first: two flags, two bits of session,
// then the 12-bit id of the receiver's peer, which is an index into the receiver's peers or
// 0xFFF for a connection request. A game's host has a handful of peers, so the first byte's low
// four bits are 0 (ids below 256) or 15 (a request). 0xB7's are 7: no ENet host of fewer than
// 1792 peers writes it, and the local network's search starts with 'P' (0x50).
const uint8_t MAGIC[4] = {0xB7, 'P', 'M', 'L'};

// The decoder accepts every number from TYPE_FIRST to TYPE_LAST, so the types must stay without
// gaps, and one added after Punch must move TYPE_LAST and gain a name in type_name.
constexpr uint8_t TYPE_FIRST = static_cast<uint8_t>(LobbyType::Register);
constexpr uint8_t TYPE_LAST = static_cast<uint8_t>(LobbyType::Punch);
constexpr uint8_t REASON_LAST = static_cast<uint8_t>(LobbyRefusal::Busy);
constexpr uint8_t PUNCH_HEARD = 1;
constexpr uint8_t PUNCH_DIRECT = 2;

// Indexes by distance from TYPE_FIRST (Punch, 9, takes slot 8), with no bounds check: call it only
// with a type already found in range.
const char *type_name(LobbyType t) {
    static const char *const NAMES[] = {"Register",   "CodeGiven", "Join",
                                        "Introduce",  "Refused",   "RelayRequest",
                                        "RelayReady", "Close",     "Punch"};
    return NAMES[static_cast<uint8_t>(t) - TYPE_FIRST];
}

// The whole datagram, header and padding included. The encoder stretches or cuts its bytes to this
// size and the decoder refuses any other, so a field not counted here would be lost from the end.
size_t size_of(LobbyType t) {
    switch (t) {
    case LobbyType::Register:
        return LOBBY_REGISTER_BYTES;
    case LobbyType::CodeGiven:
        return LOBBY_CODE_GIVEN_BYTES;
    case LobbyType::Join:
        return LOBBY_JOIN_BYTES;
    case LobbyType::Introduce:
        return LOBBY_INTRODUCE_BYTES;
    case LobbyType::Refused:
        return LOBBY_REFUSED_BYTES;
    case LobbyType::RelayRequest:
        return LOBBY_RELAY_REQUEST_BYTES;
    case LobbyType::RelayReady:
        return LOBBY_RELAY_READY_BYTES;
    case LobbyType::Close:
        return LOBBY_CLOSE_BYTES;
    case LobbyType::Punch:
        return LOBBY_PUNCH_BYTES;
    }
    return 0;
}

// The host is already in network order, so its four bytes go out as they lie in memory; only the
// port passes through the writer's number format.
void write_address(ByteWriter &w, const NetAddress &a) {
    w.raw(reinterpret_cast<const uint8_t *>(&a.host), sizeof a.host);
    w.u16(a.port);
}

// No length goes with the text: the fields after it fall in place only if it is ROOM_CODE_LENGTH
// characters.
void write_code(ByteWriter &w, RoomCode code) {
    const std::string text = room_code_text(code);
    w.raw(reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

// All the slots are written whatever the count, which keeps the size fixed: with 2 addresses, the
// count byte, 12 bytes of addresses, then 12 zeros. A count above the maximum is cut down to it.
void write_privates(ByteWriter &w, const LobbyMessage &m) {
    const int count = m.private_count > LOBBY_PRIVATES_MAX ? LOBBY_PRIVATES_MAX : m.private_count;
    w.u8(static_cast<unsigned>(count));
    for (int i = 0; i < LOBBY_PRIVATES_MAX; ++i)
        write_address(w, i < count ? m.privates[i] : NetAddress{});
}

// One pass over one datagram. Each reader below moves the shared cursor `in_` past its field and
// stores the value in the caller's message, so the order of calls is the order on the wire.
class Decoder {
  public:
    Decoder(const uint8_t *data, size_t size, LobbyMessage &m, std::string &error)
        : in_(data, size), size_(size), m_(m), error_(error) {}

    LobbyDecode message() {
        const uint8_t *magic = nullptr;
        unsigned protocol = 0, type = 0;
        if (!in_.bytes(magic, sizeof MAGIC) || std::memcmp(magic, MAGIC, sizeof MAGIC) != 0) {
            error_ = "not a lobby message";
            return LobbyDecode::NotLobby;
        }
        if (!in_.u8(protocol) || !in_.u8(type)) {
            error_ = "a lobby message cut short in its header";
            return LobbyDecode::Bad;
        }
        // Checked before the type and the size, since another protocol may number or size its
        // messages differently; all that is taken from such a message is its version.
        if (protocol != LOBBY_PROTOCOL_VERSION) {
            m_.protocol = static_cast<uint8_t>(protocol);
            error_ = "a lobby message of protocol " + std::to_string(protocol) + ", not " +
                     std::to_string(LOBBY_PROTOCOL_VERSION);
            return LobbyDecode::OtherProtocol;
        }
        if (type < TYPE_FIRST || type > TYPE_LAST) {
            error_ = "unknown lobby message type " + std::to_string(type);
            return LobbyDecode::Bad;
        }
        m_.type = static_cast<LobbyType>(type);
        if (size_ != size_of(m_.type))
            return fail(std::to_string(size_) + " bytes, not " + std::to_string(size_of(m_.type)));
        // The padding check starts where body() left the cursor, so it must come second.
        return body() && zeros() ? LobbyDecode::Ok : LobbyDecode::Bad;
    }

  private:
    // Returns false so that a check can end in `|| fail_bool(...)`. It names the message's type,
    // so m_.type must be set first.
    bool fail_bool(const std::string &what) {
        error_ = std::string(type_name(m_.type)) + ": " + what;
        return false;
    }
    LobbyDecode fail(const std::string &what) {
        fail_bool(what);
        return LobbyDecode::Bad;
    }

    // The size was checked whole, so no read below comes up short.
    bool body() {
        switch (m_.type) {
        case LobbyType::Register:
            return ticket(true) && privates();
        case LobbyType::CodeGiven:
            return code() && ticket(false) && seen();
        case LobbyType::Join:
            return code() && privates();
        case LobbyType::Introduce:
            return code() && ticket(false) && seen() && privates();
        case LobbyType::Refused:
            return reason() && code();
        case LobbyType::RelayRequest:
        case LobbyType::Close:
            return code() && ticket(false);
        case LobbyType::RelayReady:
            return code();
        case LobbyType::Punch:
            return ticket(false) && flags();
        }
        return false;
    }
    // The padding after the members: all zeros.
    bool zeros() {
        // What is left after the fields: 65 bytes for a Join (102 less 37), 4 for a RelayRequest
        // (24 less 20), none for the types without padding, where the loop does not run.
        const uint8_t *rest = nullptr;
        const size_t n = in_.left();
        in_.bytes(rest, n);
        for (size_t i = 0; i < n; ++i)
            if (rest[i] != 0)
                return fail_bool("a byte of its padding is not 0");
        return true;
    }
    bool code() {
        const uint8_t *six = nullptr;
        in_.bytes(six, ROOM_CODE_LENGTH);
        return room_code_from_wire(six, m_.code) || fail_bool("a code that is no room's code");
    }
    // Only a Register may carry 0, which asks for a new room.
    bool ticket(bool zero_allowed) {
        in_.u64(m_.ticket);
        return zero_allowed || m_.ticket != 0 || fail_bool("ticket 0");
    }
    // Judges nothing and returns true, so that seen() can chain it; whether the address is usable
    // is for the caller to check.
    bool address(NetAddress &a) {
        const uint8_t *host = nullptr;
        unsigned port = 0;
        in_.bytes(host, sizeof a.host);
        in_.u16(port);
        std::memcpy(&a.host, host, sizeof a.host);
        a.port = static_cast<uint16_t>(port);
        return true;
    }
    bool seen() {
        return address(m_.seen) && (net_address_usable(m_.seen) ||
                                    fail_bool("the address seen, " + net_address_text(m_.seen) +
                                              ", is no address to send to"));
    }
    bool privates() {
        unsigned count = 0;
        in_.u8(count);
        if (count > static_cast<unsigned>(LOBBY_PRIVATES_MAX))
            return fail_bool(std::to_string(count) + " addresses, more than " +
                             std::to_string(LOBBY_PRIVATES_MAX));
        m_.private_count = static_cast<uint8_t>(count);
        // Slots past the count are read too, both to move the cursor over them and to hold them to
        // zeros. With a count of 2, slots 0 and 1 must be usable and slots 2 and 3 empty.
        for (unsigned i = 0; i < static_cast<unsigned>(LOBBY_PRIVATES_MAX); ++i) {
            NetAddress a;
            address(a);
            if (i < count && !net_address_usable(a))
                return fail_bool("address " + std::to_string(i + 1) + ", " + net_address_text(a) +
                                 ", is no address to send to");
            if (i >= count && a != NetAddress{})
                return fail_bool("an address slot past the count is not empty");
            if (i < count)
                m_.privates[i] = a;
        }
        return true;
    }
    bool reason() {
        unsigned r = 0;
        in_.u8(r);
        if (r < 1 || r > REASON_LAST)
            return fail_bool("reason " + std::to_string(r) + ", not 1 to " +
                             std::to_string(REASON_LAST));
        m_.reason = static_cast<LobbyRefusal>(r);
        return true;
    }
    bool flags() {
        unsigned f = 0;
        in_.u8(f);
        // Any bit but the two known ones is refused: 3 sets both heard and direct, 4 is an error.
        if (f & ~static_cast<unsigned>(PUNCH_HEARD | PUNCH_DIRECT))
            return fail_bool("flags " + std::to_string(f) + ", not 0 to 3");
        m_.heard = f & PUNCH_HEARD;
        m_.direct = f & PUNCH_DIRECT;
        return true;
    }

    ByteReader in_;
    size_t size_;
    LobbyMessage &m_;
    std::string &error_;
};

} // namespace

std::string net_address_text(const NetAddress &a) {
    // The "?" stays if inet_ntop fails.
    char ip[INET_ADDRSTRLEN] = "?";
    in_addr in;
    in.s_addr = a.host;
    inet_ntop(AF_INET, &in, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(a.port);
}

bool net_address_usable(const NetAddress &a) {
    const uint32_t h = ntohl(a.host);
    return a.port != 0 && (h >> 24) != 0 && h < 0xe0000000u;
}

bool lobby_has_magic(const uint8_t *data, size_t size) {
    return size >= sizeof MAGIC && std::memcmp(data, MAGIC, sizeof MAGIC) == 0;
}

void lobby_encode_into(const LobbyMessage &m, std::vector<uint8_t> &out) {
    ByteWriter w;
    // Borrows the caller's buffer for its capacity; the swap at the end hands it back filled.
    w.bytes.swap(out);
    w.bytes.clear();
    w.raw(MAGIC, sizeof MAGIC);
    w.u8(LOBBY_PROTOCOL_VERSION);
    w.u8(static_cast<unsigned>(m.type));
    // Fields are not checked here: a ticket of 0 outside a Register, or an unusable address, is
    // written as it is and then refused by lobby_decode at the other end.
    switch (m.type) {
    case LobbyType::Register:
        w.u64(m.ticket);
        write_privates(w, m);
        break;
    case LobbyType::CodeGiven:
        write_code(w, m.code);
        w.u64(m.ticket);
        write_address(w, m.seen);
        break;
    case LobbyType::Join:
        write_code(w, m.code);
        write_privates(w, m);
        break;
    case LobbyType::Introduce:
        write_code(w, m.code);
        w.u64(m.ticket);
        write_address(w, m.seen);
        write_privates(w, m);
        break;
    case LobbyType::Refused:
        w.u8(static_cast<unsigned>(m.reason));
        write_code(w, m.code);
        break;
    case LobbyType::RelayRequest:
    case LobbyType::Close:
        write_code(w, m.code);
        w.u64(m.ticket);
        break;
    case LobbyType::RelayReady:
        write_code(w, m.code);
        break;
    case LobbyType::Punch:
        w.u64(m.ticket);
        w.u8((m.heard ? PUNCH_HEARD : 0) | (m.direct ? PUNCH_DIRECT : 0));
        break;
    }
    // The padding of the requests whose answers are larger.
    w.bytes.resize(size_of(m.type), 0);
    out.swap(w.bytes);
}

std::vector<uint8_t> lobby_encode(const LobbyMessage &m) {
    std::vector<uint8_t> out;
    lobby_encode_into(m, out);
    return out;
}

LobbyDecode lobby_decode(const uint8_t *data, size_t size, LobbyMessage &m, std::string &error) {
    // Clears what an earlier datagram left, so members the type does not carry hold their
    // defaults. After a Bad, `m` may be partly filled; after an Ok, `error` is as the caller left
    // it.
    m = LobbyMessage{};
    return Decoder(data, size, m, error).message();
}
