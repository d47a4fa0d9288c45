// The messages between two machines: every type comes back from its bytes as it went, the bytes
// are the ones both builds must agree on, a Frames message stays small, and whatever is not a
// whole message of this game is refused with one line saying why.
#include "net/protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The parameters run in the order of the bits in a frame's byte, up lowest and leave highest, so
// up and right alone make 0x09 and the last four make 0xf0.
NetFrame frame(bool up, bool down, bool left, bool right, bool blast, bool drop, bool pause,
               bool leave) {
    NetFrame f;
    f.controls.up = up;
    f.controls.down = down;
    f.controls.left = left;
    f.controls.right = right;
    f.controls.blast = blast;
    f.controls.drop = drop;
    f.pause = pause;
    f.leave = leave;
    return f;
}

// Members the caller does not set keep the defaults NetMessage gives them; a start request or a
// bye needs nothing more than this.
NetMessage of_type(NetType t) {
    NetMessage m;
    m.type = t;
    return m;
}

NetMessage hello(const std::string &version, uint8_t kind, uint16_t protocol) {
    NetMessage m = of_type(NetType::Hello);
    m.game_version = version;
    m.kind = kind;
    m.protocol = protocol;
    return m;
}

// The version has five characters on purpose: type, protocol, length and text take 1 + 2 + 1 + 5
// bytes, which puts the reason at byte 9, where the BAD rows overwrite it. A version of another
// length would move it.
NetMessage refuse(RefuseReason reason) {
    NetMessage m = of_type(NetType::Refuse);
    m.game_version = "1.0.0";
    m.reason = reason;
    return m;
}

// The match stays below 256 so that clearing byte 1 alone turns it into match 0 for a BAD row. The
// kinds take both ends of their range and the input delay its highest value.
NetMessage start() {
    NetMessage m = of_type(NetType::Start);
    m.match = 3;
    // Stepping by 7 modulo 256 repeats no value within 256 bytes, so a layout byte that is
    // swapped, shifted or dropped shows up in the comparison.
    for (size_t i = 0; i < NET_LAYOUT_BYTES; ++i)
        m.layout[i] = static_cast<uint8_t>(i * 7 + 1);
    m.kinds[0] = 0;
    m.kinds[1] = NET_KIND_MAX;
    m.input_delay = NET_MAX_FRAMES - 1;
    return m;
}

// The match has four different bytes, so a wrong byte order cannot pass unseen. The ack and the
// sender's tick differ for the same reason: swapping them would show.
NetMessage frames(uint16_t first_tick, size_t count, int8_t advantage) {
    NetMessage m = of_type(NetType::Frames);
    m.match = 0x01020304;
    m.first_tick = first_tick;
    // The low six bits of i become the six controls, so 64 frames go through every combination of
    // them. Pause and leave follow other rhythms: frame 9 holds up and right (1 + 8), pause (9 % 3
    // is 0) and leave (9 % 5 is 4).
    for (size_t i = 0; i < count; ++i)
        m.frames.push_back(
            frame(i & 1, i & 2, i & 4, i & 8, i & 16, i & 32, i % 3 == 0, i % 5 == 4));
    m.ack = 1349;
    m.sender_tick = 1351;
    m.advantage = advantage;
    return m;
}

NetMessage hash(uint64_t value) {
    NetMessage m = of_type(NetType::Hash);
    m.match = 1;
    m.tick = 900;
    m.hash = value;
    return m;
}

// Both members sit at the top of their range, so a field written or read too narrowly would not
// come back whole.
NetMessage resume() {
    NetMessage m = of_type(NetType::Resume);
    m.match = 0xffffffff;
    m.tick = NET_MAX_TICK;
    return m;
}

// Member by member: a control added to PlayerControls must be added here too, or a codec that
// loses it would still pass.
bool same_frame(const NetFrame &a, const NetFrame &b) {
    const PlayerControls &x = a.controls, &y = b.controls;
    return x.up == y.up && x.down == y.down && x.left == y.left && x.right == y.right &&
           x.blast == y.blast && x.drop == y.drop && a.pause == b.pause && a.leave == b.leave;
}

// The members a message of its type carries, compared one by one.
void expect_same(const NetMessage &a, const NetMessage &b) {
    // A failed ASSERT returns from this helper only, not from the test that called it. It stops
    // here because the switch below picks the members by a's type alone.
    ASSERT_EQ(a.type, b.type);
    switch (a.type) {
    // These two share their protocol and version, and differ only in the last member, a kind or a
    // reason.
    case NetType::Hello:
    case NetType::Refuse:
        EXPECT_EQ(a.protocol, b.protocol);
        EXPECT_EQ(a.game_version, b.game_version);
        if (a.type == NetType::Hello)
            EXPECT_EQ(a.kind, b.kind);
        else
            EXPECT_EQ(a.reason, b.reason);
        break;
    case NetType::Start:
        EXPECT_EQ(a.match, b.match);
        EXPECT_EQ(0, std::memcmp(a.layout, b.layout, NET_LAYOUT_BYTES));
        EXPECT_EQ(a.kinds[0], b.kinds[0]);
        EXPECT_EQ(a.kinds[1], b.kinds[1]);
        EXPECT_EQ(a.input_delay, b.input_delay);
        break;
    case NetType::Frames:
        EXPECT_EQ(a.match, b.match);
        EXPECT_EQ(a.first_tick, b.first_tick);
        // Fatal, because the loop below runs to a's size and would index past the end of a shorter
        // b.
        ASSERT_EQ(a.frames.size(), b.frames.size());
        for (size_t i = 0; i < a.frames.size(); ++i)
            EXPECT_TRUE(same_frame(a.frames[i], b.frames[i])) << "frame " << i;
        EXPECT_EQ(a.ack, b.ack);
        EXPECT_EQ(a.sender_tick, b.sender_tick);
        EXPECT_EQ(a.advantage, b.advantage);
        break;
    case NetType::Hash:
        EXPECT_EQ(a.match, b.match);
        EXPECT_EQ(a.tick, b.tick);
        EXPECT_EQ(a.hash, b.hash);
        break;
    case NetType::Resume:
        EXPECT_EQ(a.match, b.match);
        EXPECT_EQ(a.tick, b.tick);
        break;
    // These are a type byte and nothing else, so the comparison of types above has already checked
    // them whole.
    case NetType::StartRequest:
    case NetType::Bye:
        break;
    }
}

struct Good {
    const char *name;
    NetMessage message;
};
// GoogleTest finds this overload through the argument's namespace and names the row by it in its
// reports, so it has to stay in the same namespace as Good.
void PrintTo(const Good &g, std::ostream *os) {
    *os << g.name;
}

// Each row goes through both tests below, the round trip and the cuts, so a new row gets both. The
// fullest Frames row starts at tick 65535 - 64 + 1 = 65472, which puts its last frame exactly on
// 65535.
const Good GOOD[] = {
    {"hello", hello("1.0.0", 0, NET_PROTOCOL_VERSION)},
    // Another protocol's Hello must still be read, to name its version.
    {"hello of another protocol, longest version, computer",
     hello(std::string(NET_VERSION_MAX, '~'), NET_KIND_MAX, 65535)},
    {"refuse, versions", refuse(RefuseReason::Versions)},
    {"refuse, full", refuse(RefuseReason::Full)},
    {"start request", of_type(NetType::StartRequest)},
    {"start", start()},
    {"frames, none (an acknowledgement alone)", frames(0, 0, 0)},
    {"frames, three", frames(1000, 3, -128)},
    {"frames, as many as may be, up to the last tick",
     frames(NET_MAX_TICK - NET_MAX_FRAMES + 1, NET_MAX_FRAMES, 127)},
    {"hash", hash(0xfedcba9876543210)},
    {"resume", resume()},
    {"bye", of_type(NetType::Bye)},
};

class GoodMessage : public ::testing::TestWithParam<Good> {};

TEST_P(GoodMessage, ComesBackFromItsBytesAsItWent) {
    const NetMessage &sent = GetParam().message;
    const std::vector<uint8_t> bytes = net_encode(sent);
    NetMessage got;
    std::string error;
    ASSERT_TRUE(net_decode(bytes.data(), bytes.size(), got, error)) << error;
    expect_same(sent, got);
    // Encoding the decoded message again also catches a difference in something written to the
    // bytes that expect_same does not compare.
    EXPECT_EQ(bytes, net_encode(got));
}

// Tries every proper prefix: a Hash message of 15 bytes is decoded at sizes 0 to 14. The decoder
// must blame the missing bytes, not some value it read before the cut.
TEST_P(GoodMessage, EveryCutOfItIsRefusedAsCutShort) {
    const std::vector<uint8_t> bytes = net_encode(GetParam().message);
    for (size_t size = 0; size < bytes.size(); ++size) {
        // Fresh for each size, so an error left from the previous cut cannot satisfy the check on
        // this one.
        NetMessage got;
        std::string error;
        EXPECT_FALSE(net_decode(bytes.data(), size, got, error)) << size << " bytes";
        EXPECT_NE(error.find(size == 0 ? "empty" : "cut short"), std::string::npos)
            << size << " bytes: " << error;
    }
}

// ValuesIn makes one instance of each GoodMessage test for each row of the table.
INSTANTIATE_TEST_SUITE_P(Net, GoodMessage, ::testing::ValuesIn(GOOD));

// Two builds talk only if they write the very same bytes: little-endian, in this order.
TEST(NetProtocol, WritesTheBytesBothMachinesAgreeOn) {
    // Type 6, match 1 in four bytes, tick 900 = 0x0384 as 84 03, then the hash, whose value is
    // chosen so that its bytes read 1 to 8 when the lowest goes first.
    EXPECT_EQ(net_encode(hash(0x0807060504030201)),
              (std::vector<uint8_t>{6, 1, 0, 0, 0, 0x84, 0x03, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Asks for no frames, since the next line sets them by hand. The expected bytes are type 5,
    // the match, the first tick, a count of 2, the two frames, ack 1349 = 0x0545, sender's tick
    // 1351 = 0x0547 and advantage -2 as 0xfe.
    NetMessage f = frames(0x0201, 0, -2);
    f.frames = {frame(true, false, false, true, false, false, false, false),
                frame(false, false, false, false, true, true, true, true)};
    EXPECT_EQ(net_encode(f), (std::vector<uint8_t>{5, 4, 3, 2, 1, 0x01, 0x02, 2, 0x09, 0xf0, 0x45,
                                                   0x05, 0x47, 0x05, 0xfe}));
    EXPECT_EQ(net_encode(hello("1.2", 2, 0x0102)),
              (std::vector<uint8_t>{1, 2, 1, 3, '1', '.', '2', 2}));
}

// The link's budget is 4 kB/s each way at 45 Frames a second, ENet's headers included: the
// message itself must stay a couple of dozen bytes.
TEST(NetProtocol, AFramesMessageOfAFewFramesIsACoupleOfDozenBytes) {
    // Everything but the frames takes 13 bytes and each frame one more, so 3 frames make 16 bytes
    // and 8 make 21. The limits leave a little room for growth.
    EXPECT_LE(net_encode(frames(100, 3, 0)).size(), 24u);
    EXPECT_LE(net_encode(frames(100, 8, 0)).size(), 32u);
}

std::vector<uint8_t> bytes_of(const NetMessage &m) {
    return net_encode(m);
}

// Works on its own copy of the bytes. at() throws when the offset lies beyond the message, so a
// row whose offset no longer fits cannot write outside it.
std::vector<uint8_t> with(std::vector<uint8_t> b, size_t at, uint8_t value) {
    b.at(at) = value;
    return b;
}

std::vector<uint8_t> plus(std::vector<uint8_t> b, std::initializer_list<uint8_t> more) {
    b.insert(b.end(), more);
    return b;
}

// A Frames message that claims `count` frames and carries them all.
std::vector<uint8_t> frames_claiming(uint16_t first_tick, unsigned count) {
    // Type, match 1, first tick, count, the frames (none held), then ack, tick and advantage: 0.
    std::vector<uint8_t> b(8 + count + 5, 0);
    b[0] = 5;
    // Only the match's lowest byte is set, so a row can make it match 0 by clearing this one byte.
    b[1] = 1;
    b[5] = static_cast<uint8_t>(first_tick & 0xff);
    b[6] = static_cast<uint8_t>(first_tick >> 8);
    // The count travels in one byte. As the frames it claims are really there, a count of 65 can
    // only be refused for being over the limit, not for being cut short.
    b[7] = static_cast<uint8_t>(count);
    return b;
}

struct Bad {
    const char *name;
    std::vector<uint8_t> bytes;
    const char *error;
};
void PrintTo(const Bad &b, std::ostream *os) {
    *os << b.name;
}

// Offsets: a Hello's version length is byte 3, its first character byte 4; a Start's kinds are
// bytes 93 and 94 and its input delay byte 95.
const Bad BAD[] = {
    {"type 0", {0}, "unknown message type 0"},
    {"type past the last", {9, 0, 0}, "unknown message type 9"},
    {"a version of no characters",
     {1, 1, 0, 0, 0},
     "Hello: the game's version is 0 characters long, not 1 to 31"},
    {"a version too long", with(bytes_of(hello("1.0.0", 0, 1)), 3, 32),
     "Hello: the game's version is 32 characters long, not 1 to 31"},
    {"a version that is not text", with(bytes_of(hello("1.0.0", 0, 1)), 4, '\n'),
     "Hello: the game's version holds a character that is not printable"},
    {"a version past ASCII", with(bytes_of(hello("1.0.0", 0, 1)), 5, 0x80),
     "Hello: the game's version holds a character that is not printable"},
    {"a kind past the computer's levels", with(bytes_of(hello("1.0.0", 0, 1)), 9, 4),
     "Hello: kind 4, not 0 to 3"},
    {"a refusal for no reason", with(bytes_of(refuse(RefuseReason::Full)), 9, 0),
     "Refuse: reason 0, not 1 or 2"},
    {"a refusal for an unknown reason", with(bytes_of(refuse(RefuseReason::Full)), 9, 3),
     "Refuse: reason 3, not 1 or 2"},
    {"a start of match 0", with(bytes_of(start()), 1, 0),
     "Start: match 0, but matches count from 1"},
    {"player 2's kind out of range", with(bytes_of(start()), 94, 200),
     "Start: player 2's kind 200, not 0 to 3"},
    {"an input delay past the frames a message holds", with(bytes_of(start()), 95, NET_MAX_FRAMES),
     "Start: input delay 64, not 0 to 63"},
    {"more frames than a message holds", frames_claiming(0, NET_MAX_FRAMES + 1),
     "Frames: 65 frames, more than 64"},
    {"frames past the last tick", frames_claiming(NET_MAX_TICK, 2),
     "Frames: frames up to tick 65536, past 65535"},
    {"frames of match 0", with(frames_claiming(0, 1), 1, 0),
     "Frames: match 0, but matches count from 1"},
    {"a hash of match 0", with(bytes_of(hash(1)), 1, 0), "Hash: match 0, but matches count from 1"},
    {"a byte after a bye", {8, 0}, "Bye: 1 byte after the message's end"},
    {"bytes after frames", plus(bytes_of(frames(0, 3, 0)), {1, 2, 3}),
     "Frames: 3 bytes after the message's end"},
    {"two bytes after a hash", plus(bytes_of(hash(1)), {0, 0}),
     "Hash: 2 bytes after the message's end"},
    {"a start request with a tail", {3, 3}, "StartRequest: 1 byte after the message's end"},
};

class BadMessage : public ::testing::TestWithParam<Bad> {};

// Some rows also fix the order of the checks: the version length of 32 stands in a 10-byte
// message, yet the error must name the length limit and not a cut. Frames from tick 65535 with a
// count of 2 end at 65536, which must be reported as such and not wrapped to 0.
TEST_P(BadMessage, IsRefusedWithOneLineSayingWhy) {
    const Bad &bad = GetParam();
    NetMessage got;
    std::string error;
    EXPECT_FALSE(net_decode(bad.bytes.data(), bad.bytes.size(), got, error));
    // The whole text is compared, so rewording an error in the decoder means changing its row here
    // as well.
    EXPECT_EQ(error, bad.error);
}

INSTANTIATE_TEST_SUITE_P(Net, BadMessage, ::testing::ValuesIn(BAD));

// The edges of the ranges are messages: the last tick itself, the last kind, the last delay.
TEST(NetProtocol, TakesEveryValueAtTheEdgeOfItsRange) {
    NetMessage got;
    std::string error;
    // One frame at tick 65535 ends on the last tick; the same start with two frames is a BAD row.
    const std::vector<uint8_t> last_tick = frames_claiming(NET_MAX_TICK, 1);
    EXPECT_TRUE(net_decode(last_tick.data(), last_tick.size(), got, error)) << error;
    const std::vector<uint8_t> full = frames_claiming(0, NET_MAX_FRAMES);
    EXPECT_TRUE(net_decode(full.data(), full.size(), got, error)) << error;
    // got still held the single frame of the decode before, so exactly 64 also shows that decoding
    // replaces the old frames instead of adding to them.
    EXPECT_EQ(got.frames.size(), static_cast<size_t>(NET_MAX_FRAMES));
}

} // namespace
