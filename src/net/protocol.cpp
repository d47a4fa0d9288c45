// The bytes of each message, all numbers little-endian, after one byte of its type:
//   Hello         u16 protocol; u8 n, 1 to NET_VERSION_MAX, then n bytes of the game's version,
//                 printable ASCII; u8 kind, 0 to NET_KIND_MAX
//   Refuse        u16 protocol; the game's version as in Hello; u8 reason (1 versions, 2 full)
//   StartRequest  nothing
//   Start         u32 match, from 1; NET_LAYOUT_BYTES of layout; u8 kind of each side; u8 input
//                 delay, below NET_MAX_FRAMES
//   Frames        u32 match; u16 first tick; u8 count, 0 to NET_MAX_FRAMES, then a byte per frame
//                 (from the lowest bit: up, down, left, right, blast, let go, pause, leave), the
//                 last frame's tick no later than NET_MAX_TICK; u16 ack; u16 sender's tick;
//                 i8 advantage
//   Hash          u32 match; u16 tick; u64 hash
//   Resume        u32 match; u16 tick
//   Bye           nothing
// and nothing after. A Frames message of three frames is 16 bytes: sent every tick, it is most
// of the traffic. Hello and Refuse keep their layout in every protocol to come, so that two games
// of different protocols can still tell each other which versions they are.
#include "net/protocol.h"

#include "core/bytes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t TYPE_FIRST = static_cast<uint8_t>(NetType::Hello);
constexpr uint8_t TYPE_LAST = static_cast<uint8_t>(NetType::Bye);

const char *type_name(NetType t) {
    static const char *const NAMES[] = {"Hello",  "Refuse", "StartRequest", "Start",
                                        "Frames", "Hash",   "Resume",       "Bye"};
    return NAMES[static_cast<uint8_t>(t) - TYPE_FIRST];
}

// The controls in the low six bits, as a replay keeps them; the pause and the leave above.
uint8_t frame_byte(const NetFrame &f) {
    return static_cast<uint8_t>(controls_byte(f.controls) | f.pause << 6 | f.leave << 7);
}
NetFrame frame_of(uint8_t b) {
    NetFrame f;
    f.controls = controls_from_byte(b);
    f.pause = b & 64;
    f.leave = b & 128;
    return f;
}

// Decodes the members of one type; `fail` has said what is wrong when a read returns false.
class Decoder {
  public:
    Decoder(const uint8_t *data, size_t size, NetMessage &m, std::string &error)
        : in_(data, size), m_(m), error_(error) {}

    bool message() {
        unsigned type = 0;
        if (!in_.u8(type))
            return fail_plain("an empty message");
        if (type < TYPE_FIRST || type > TYPE_LAST)
            return fail_plain("unknown message type " + std::to_string(type));
        m_.type = static_cast<NetType>(type);
        bool whole = false;
        switch (m_.type) {
        case NetType::Hello:
            whole = protocol_and_version() && kind(m_.kind, "kind");
            break;
        case NetType::Refuse:
            whole = protocol_and_version() && reason();
            break;
        case NetType::StartRequest:
        case NetType::Bye:
            whole = true;
            break;
        case NetType::Start:
            whole = start();
            break;
        case NetType::Frames:
            whole = frames();
            break;
        case NetType::Hash:
            whole = match() && tick(m_.tick) && read(in_.u64(m_.hash));
            break;
        case NetType::Resume:
            whole = match() && tick(m_.tick);
            break;
        }
        if (!whole)
            return false;
        if (in_.left() == 1)
            return fail("1 byte after the message's end");
        if (in_.left() > 1)
            return fail(std::to_string(in_.left()) + " bytes after the message's end");
        return true;
    }

  private:
    bool fail_plain(std::string what) {
        error_ = std::move(what);
        return false;
    }
    bool fail(const std::string &what) {
        return fail_plain(std::string(type_name(m_.type)) + ": " + what);
    }
    // A read that came up short.
    bool read(bool got) {
        return got || fail_plain(std::string("a ") + type_name(m_.type) + " message cut short");
    }

    bool protocol_and_version() {
        unsigned protocol = 0, size = 0;
        const uint8_t *text = nullptr;
        if (!read(in_.u16(protocol)) || !read(in_.u8(size)))
            return false;
        m_.protocol = static_cast<uint16_t>(protocol);
        if (size < 1 || size > NET_VERSION_MAX)
            return fail("the game's version is " + std::to_string(size) +
                        " characters long, not 1 to " + std::to_string(NET_VERSION_MAX));
        if (!read(in_.bytes(text, size)))
            return false;
        for (size_t i = 0; i < size; ++i)
            if (text[i] < 0x20 || text[i] > 0x7e)
                return fail("the game's version holds a character that is not printable");
        m_.game_version.assign(text, text + size);
        return true;
    }
    bool kind(uint8_t &out, const std::string &what) {
        unsigned k = 0;
        if (!read(in_.u8(k)))
            return false;
        if (k > NET_KIND_MAX)
            return fail(what + " " + std::to_string(k) + ", not 0 to " +
                        std::to_string(NET_KIND_MAX));
        out = static_cast<uint8_t>(k);
        return true;
    }
    bool reason() {
        unsigned r = 0;
        if (!read(in_.u8(r)))
            return false;
        if (r != static_cast<unsigned>(RefuseReason::Versions) &&
            r != static_cast<unsigned>(RefuseReason::Full))
            return fail("reason " + std::to_string(r) + ", not 1 or 2");
        m_.reason = static_cast<RefuseReason>(r);
        return true;
    }
    bool match() {
        if (!read(in_.u32(m_.match)))
            return false;
        return m_.match != 0 || fail("match 0, but matches count from 1");
    }
    bool tick(uint16_t &out) {
        unsigned t = 0;
        if (!read(in_.u16(t)))
            return false;
        out = static_cast<uint16_t>(t);
        return true;
    }
    bool start() {
        const uint8_t *layout = nullptr;
        unsigned delay = 0;
        if (!match() || !read(in_.bytes(layout, NET_LAYOUT_BYTES)))
            return false;
        std::memcpy(m_.layout, layout, NET_LAYOUT_BYTES);
        if (!kind(m_.kinds[0], "player 1's kind") || !kind(m_.kinds[1], "player 2's kind") ||
            !read(in_.u8(delay)))
            return false;
        if (delay >= static_cast<unsigned>(NET_MAX_FRAMES))
            return fail("input delay " + std::to_string(delay) + ", not 0 to " +
                        std::to_string(NET_MAX_FRAMES - 1));
        m_.input_delay = static_cast<uint8_t>(delay);
        return true;
    }
    bool frames() {
        unsigned count = 0, advantage = 0;
        const uint8_t *bytes = nullptr;
        if (!match() || !tick(m_.first_tick) || !read(in_.u8(count)))
            return false;
        if (count > static_cast<unsigned>(NET_MAX_FRAMES))
            return fail(std::to_string(count) + " frames, more than " +
                        std::to_string(NET_MAX_FRAMES));
        if (count > 0 && m_.first_tick + count - 1 > static_cast<unsigned>(NET_MAX_TICK))
            return fail("frames up to tick " + std::to_string(m_.first_tick + count - 1) +
                        ", past " + std::to_string(NET_MAX_TICK));
        if (!read(in_.bytes(bytes, count)))
            return false;
        m_.frames.resize(count);
        for (unsigned i = 0; i < count; ++i)
            m_.frames[i] = frame_of(bytes[i]);
        if (!tick(m_.ack) || !tick(m_.sender_tick) || !read(in_.u8(advantage)))
            return false;
        m_.advantage = static_cast<int8_t>(static_cast<uint8_t>(advantage));
        return true;
    }

    ByteReader in_;
    NetMessage &m_;
    std::string &error_;
};

} // namespace

std::vector<uint8_t> net_encode(const NetMessage &m) {
    ByteWriter w;
    w.u8(static_cast<unsigned>(m.type));
    switch (m.type) {
    case NetType::Hello:
        w.u16(m.protocol);
        w.text(m.game_version, NET_VERSION_MAX);
        w.u8(m.kind);
        break;
    case NetType::Refuse:
        w.u16(m.protocol);
        w.text(m.game_version, NET_VERSION_MAX);
        w.u8(static_cast<unsigned>(m.reason));
        break;
    case NetType::StartRequest:
    case NetType::Bye:
        break;
    case NetType::Start:
        w.u32(m.match);
        w.raw(m.layout, NET_LAYOUT_BYTES);
        w.u8(m.kinds[0]);
        w.u8(m.kinds[1]);
        w.u8(m.input_delay);
        break;
    case NetType::Frames: {
        // More than the count's range would be no message at all; the session never has them.
        const size_t count = std::min(m.frames.size(), static_cast<size_t>(NET_MAX_FRAMES));
        w.u32(m.match);
        w.u16(m.first_tick);
        w.u8(static_cast<unsigned>(count));
        for (size_t i = 0; i < count; ++i)
            w.u8(frame_byte(m.frames[i]));
        w.u16(m.ack);
        w.u16(m.sender_tick);
        w.u8(static_cast<uint8_t>(m.advantage));
        break;
    }
    case NetType::Hash:
        w.u32(m.match);
        w.u16(m.tick);
        w.u64(m.hash);
        break;
    case NetType::Resume:
        w.u32(m.match);
        w.u16(m.tick);
        break;
    }
    return w.bytes;
}

bool net_decode(const uint8_t *data, size_t size, NetMessage &m, std::string &error) {
    m = NetMessage{};
    return Decoder(data, size, m, error).message();
}
