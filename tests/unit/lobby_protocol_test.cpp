// The lobby's messages and room codes: every type comes back from its bytes as it went, every
// other size and every field out of its range is refused with one line, the bytes are the ones
// every build agrees on, the lobby's datagrams are never taken for ENet's or the local network's
// search (nor theirs for the lobby's), and codes are read as a person types them and drawn evenly.
#include "net/lobby_protocol.h"

#include "net_address_fixture.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>

namespace {

RoomCode code_of(const char *text) {
    RoomCode c;
    EXPECT_TRUE(room_code_parse(text, c)) << text;
    return c;
}

LobbyMessage of_type(LobbyType t) {
    LobbyMessage m;
    m.type = t;
    m.code = code_of("K7XP2M");
    m.ticket = 0x0123456789abcdefULL;
    return m;
}

LobbyMessage with_privates(LobbyType t, int count) {
    LobbyMessage m = of_type(t);
    m.seen = address("203.0.113.10", 40000);
    m.private_count = static_cast<uint8_t>(count);
    for (int i = 0; i < count; ++i)
        m.privates[i] = address("192.168.1.2", static_cast<uint16_t>(7355 + i));
    return m;
}

LobbyMessage refused(LobbyRefusal reason) {
    LobbyMessage m = of_type(LobbyType::Refused);
    m.reason = reason;
    return m;
}

LobbyMessage punch(bool heard, bool direct) {
    LobbyMessage m = of_type(LobbyType::Punch);
    m.heard = heard;
    m.direct = direct;
    return m;
}

// The members a message of its type carries, compared one by one.
void expect_same(const LobbyMessage &a, const LobbyMessage &b) {
    ASSERT_EQ(a.type, b.type);
    const LobbyType t = a.type;
    if (t != LobbyType::Register && t != LobbyType::Punch) {
        EXPECT_EQ(a.code, b.code);
    }
    if (t != LobbyType::Join && t != LobbyType::Refused && t != LobbyType::RelayReady) {
        EXPECT_EQ(a.ticket, b.ticket);
    }
    if (t == LobbyType::CodeGiven || t == LobbyType::Introduce) {
        EXPECT_EQ(a.seen, b.seen);
    }
    if (t == LobbyType::Register || t == LobbyType::Join || t == LobbyType::Introduce) {
        ASSERT_EQ(a.private_count, b.private_count);
        for (int i = 0; i < a.private_count; ++i)
            EXPECT_EQ(a.privates[i], b.privates[i]) << i;
    }
    if (t == LobbyType::Refused) {
        EXPECT_EQ(a.reason, b.reason);
    }
    if (t == LobbyType::Punch) {
        EXPECT_EQ(a.heard, b.heard);
        EXPECT_EQ(a.direct, b.direct);
    }
}

struct Good {
    const char *name;
    LobbyMessage message;
};
void PrintTo(const Good &g, std::ostream *os) {
    *os << g.name;
}

LobbyMessage new_register() {
    LobbyMessage m = with_privates(LobbyType::Register, 1);
    m.ticket = 0;
    return m;
}

const Good GOOD[] = {
    {"register, a new room", new_register()},
    {"register, keep-alive with every address", with_privates(LobbyType::Register, 4)},
    {"code given", with_privates(LobbyType::CodeGiven, 0)},
    {"join, no address of its own", with_privates(LobbyType::Join, 0)},
    {"join", with_privates(LobbyType::Join, 2)},
    {"introduce", with_privates(LobbyType::Introduce, 4)},
    {"refused, unknown code", refused(LobbyRefusal::UnknownCode)},
    {"refused, busy", refused(LobbyRefusal::Busy)},
    {"relay request", of_type(LobbyType::RelayRequest)},
    {"relay ready", of_type(LobbyType::RelayReady)},
    {"close", of_type(LobbyType::Close)},
    {"punch", punch(false, false)},
    {"punch, heard, direct", punch(true, true)},
};

class GoodLobbyMessage : public ::testing::TestWithParam<Good> {};

TEST_P(GoodLobbyMessage, ComesBackFromItsBytesAsItWent) {
    const LobbyMessage &sent = GetParam().message;
    const std::vector<uint8_t> bytes = lobby_encode(sent);
    EXPECT_TRUE(lobby_has_magic(bytes.data(), bytes.size()));
    LobbyMessage got;
    std::string error;
    ASSERT_EQ(lobby_decode(bytes.data(), bytes.size(), got, error), LobbyDecode::Ok) << error;
    expect_same(sent, got);
    EXPECT_EQ(bytes, lobby_encode(got));
}

// A message of one size only: shorter or longer, it is no message.
TEST_P(GoodLobbyMessage, AnyOtherSizeIsRefused) {
    std::vector<uint8_t> bytes = lobby_encode(GetParam().message);
    const size_t size = bytes.size();
    bytes.resize(size + 1, 0);
    for (size_t n = 0; n <= size + 1; ++n) {
        if (n == size)
            continue;
        LobbyMessage got;
        std::string error;
        EXPECT_NE(lobby_decode(bytes.data(), n, got, error), LobbyDecode::Ok) << n << " bytes";
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Lobby, GoodLobbyMessage, ::testing::ValuesIn(GOOD));

// A byte changed where the message allows no such value: the decoder says so and takes nothing.
TEST(LobbyProtocol, RefusesFieldsOutOfTheirRange) {
    struct Case {
        const char *what;
        LobbyMessage message;
        // Bytes [at, at + count) become `value`.
        size_t at, count;
        uint8_t value;
        const char *error;
    };
    const size_t h = LOBBY_HEADER_BYTES;
    const Case cases[] = {
        {"unknown type", of_type(LobbyType::Close), 5, 1, 10, "unknown lobby message type 10"},
        {"type 0", of_type(LobbyType::Close), 5, 1, 0, "unknown lobby message type 0"},
        {"a code with an O", of_type(LobbyType::Close), h + 2, 1, 'O', "no room's code"},
        {"a code in small letters", of_type(LobbyType::Close), h, 1, 'k', "no room's code"},
        {"ticket 0", of_type(LobbyType::Close), h + 6, 8, 0, "ticket 0"},
        {"five addresses", with_privates(LobbyType::Join, 1), h + 6, 1, 5, "5 addresses"},
        {"an address in an empty slot", with_privates(LobbyType::Join, 1), h + 7 + 6, 1, 1,
         "slot past the count"},
        {"a private address in 0.0.0.0/8", with_privates(LobbyType::Join, 1), h + 7, 1, 0,
         "no address to send to"},
        {"a private address of port 0", with_privates(LobbyType::Join, 1), h + 7 + 4, 2, 0,
         "no address to send to"},
        {"a broadcast address seen", with_privates(LobbyType::CodeGiven, 0), h + 14, 4, 255,
         "no address to send to"},
        {"padding not 0", with_privates(LobbyType::Join, 0), LOBBY_JOIN_BYTES - 1, 1, 1, "padding"},
        {"reason 0", refused(LobbyRefusal::Full), h, 1, 0, "reason 0"},
        {"reason 6", refused(LobbyRefusal::Full), h, 1, 6, "reason 6"},
        {"punch flags 4", punch(true, false), h + 8, 1, 4, "flags 4"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> bytes = lobby_encode(c.message);
        std::fill(bytes.begin() + c.at, bytes.begin() + c.at + c.count, c.value);
        LobbyMessage got;
        std::string error;
        EXPECT_EQ(lobby_decode(bytes.data(), bytes.size(), got, error), LobbyDecode::Bad) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

// Every build writes the very same bytes: the magic, the protocol, the type, then the members.
TEST(LobbyProtocol, WritesTheBytesEveryBuildAgreesOn) {
    LobbyMessage m = of_type(LobbyType::CodeGiven);
    m.ticket = 0x0807060504030201ULL;
    m.seen = address("203.0.113.10", 0x1234);
    EXPECT_EQ(lobby_encode(m),
              (std::vector<uint8_t>{0xb7, 'P', 'M', 'L', 1, 2, 'K', '7', 'X', 'P', '2',  'M', 1, 2,
                                    3,    4,   5,   6,   7, 8, 203, 0,   113, 10,  0x34, 0x12}));
    EXPECT_EQ(lobby_encode(punch(true, true)).back(), 3);
}

// A game of another protocol still learns that the two differ, and the lobby answers only what
// holds at least a whole Refused.
TEST(LobbyProtocol, TellsAnotherProtocolApartFromGarbage) {
    std::vector<uint8_t> bytes = lobby_encode(with_privates(LobbyType::Join, 0));
    bytes[4] = 2;
    LobbyMessage got;
    std::string error;
    EXPECT_EQ(lobby_decode(bytes.data(), bytes.size(), got, error), LobbyDecode::OtherProtocol);
    EXPECT_EQ(got.protocol, 2);
    EXPECT_EQ(lobby_decode(bytes.data(), 5, got, error), LobbyDecode::Bad);
    const uint8_t search[10] = {'P', 'E', 'L', 'L', 'F', 'I', 'N', 'D', 1, 0};
    EXPECT_EQ(lobby_decode(search, sizeof search, got, error), LobbyDecode::NotLobby);
    EXPECT_EQ(lobby_decode(search, 0, got, error), LobbyDecode::NotLobby);
}

// Every datagram two real ENet hosts exchange while they connect, talk and part: none has the
// lobby's magic, so neither the lobby nor a game's intercept takes ENet's for its own.
std::vector<std::vector<uint8_t>> *captured = nullptr;
int ENET_CALLBACK capture(ENetHost *host, ENetEvent *) {
    captured->emplace_back(host->receivedData, host->receivedData + host->receivedDataLength);
    return 0;
}

TEST(LobbyProtocol, NoDatagramOfEnetHasTheMagic) {
    ASSERT_EQ(enet_initialize(), 0);
    std::vector<std::vector<uint8_t>> seen;
    captured = &seen;
    ENetAddress at;
    enet_address_set_host(&at, "127.0.0.1");
    at.port = 0;
    ENetHost *server = enet_host_create(&at, 4, 2, 0, 0);
    ENetHost *client = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_TRUE(server && client);
    enet_socket_get_address(server->socket, &server->address);
    server->checksum = client->checksum = enet_crc32;
    server->intercept = client->intercept = capture;
    ENetAddress to = server->address;
    ENetPeer *peer = enet_host_connect(client, &to, 2, 0);
    ENetEvent e;
    for (int i = 0; i < 300; ++i) {
        if (i == 100 || i == 150) {
            const char text[] = "frames";
            enet_peer_send(
                peer, i == 100 ? 0 : 1,
                enet_packet_create(text, sizeof text, i == 100 ? ENET_PACKET_FLAG_RELIABLE : 0));
        }
        if (i == 200)
            enet_peer_disconnect(peer, 1);
        for (ENetHost *h : {server, client})
            while (enet_host_service(h, &e, 1) > 0)
                if (e.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(e.packet);
    }
    enet_host_destroy(client);
    enet_host_destroy(server);
    captured = nullptr;
    ASSERT_GT(seen.size(), 6u);
    // The magic's first byte is of the kind no such host writes.
    const std::vector<uint8_t> ours = lobby_encode(of_type(LobbyType::Close));
    EXPECT_NE(ours[0] & 0x0f, 0x00);
    EXPECT_NE(ours[0] & 0x0f, 0x0f);
    for (const std::vector<uint8_t> &d : seen) {
        EXPECT_FALSE(lobby_has_magic(d.data(), d.size()));
        // Nor could any ENet host of fewer peers than 1792 write its first byte.
        EXPECT_NE(d[0] & 0x0f, 0x07);
    }
}

TEST(RoomCode, ReadsSixCharactersOfItsAlphabetInEitherCase) {
    struct Case {
        const char *typed;
        bool good;
    };
    const Case cases[] = {
        {"K7XP2M", true},  {"k7xp2m", true},   {"222222", true},  {"ZZZZZZ", true},
        {"K7XP2", false},  {"K7XP2MM", false}, {"", false},       {"K7XP0M", false},
        {"K7XPOM", false}, {"K7XP1M", false},  {"K7XPIM", false}, {"K7XPLM", false},
        {"k7xplm", false}, {"K7XP M", false},  {"K7-P2M", false}, {"K7XP2\xc3", false},
    };
    for (const Case &c : cases) {
        RoomCode code;
        EXPECT_EQ(room_code_parse(c.typed, code), c.good) << c.typed;
        if (c.good) {
            std::string capitals = c.typed;
            for (char &ch : capitals)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(room_code_text(code), capitals);
        }
    }
    // A string with a NUL in it is not cut short there.
    RoomCode code;
    EXPECT_FALSE(room_code_parse(std::string("K7X\0P2", 6), code));
    EXPECT_EQ(ROOM_CODE_SYMBOLS, 31u);
    EXPECT_EQ(room_code_text(RoomCode{0}), "222222");
    EXPECT_EQ(room_code_text(RoomCode{ROOM_CODE_COUNT - 1}), "ZZZZZZ");
}

// Drawn from the kernel: always a code of the alphabet, each character's symbols all in use and
// about evenly, and no two of a few thousand the same (a weak generator's seeds would repeat).
TEST(RoomCode, RandomCodesAreEvenAndDoNotRepeat) {
    constexpr int DRAWS = 6200;
    std::set<uint32_t> drawn;
    int first[ROOM_CODE_SYMBOLS] = {}, last[ROOM_CODE_SYMBOLS] = {};
    for (int i = 0; i < DRAWS; ++i) {
        RoomCode c;
        ASSERT_TRUE(room_code_random(c));
        ASSERT_LT(c.number, ROOM_CODE_COUNT);
        drawn.insert(c.number);
        const std::string text = room_code_text(c);
        RoomCode again;
        ASSERT_TRUE(room_code_parse(text, again));
        ASSERT_EQ(again, c);
        ++first[std::strchr(ROOM_CODE_ALPHABET, text[0]) - ROOM_CODE_ALPHABET];
        ++last[std::strchr(ROOM_CODE_ALPHABET, text[5]) - ROOM_CODE_ALPHABET];
    }
    EXPECT_GE(drawn.size(), static_cast<size_t>(DRAWS - 1));
    // 200 expected of each; a symbol never or twice as often drawn is a fault, not chance.
    for (uint32_t s = 0; s < ROOM_CODE_SYMBOLS; ++s) {
        EXPECT_GT(first[s], 120) << ROOM_CODE_ALPHABET[s];
        EXPECT_LT(first[s], 300) << ROOM_CODE_ALPHABET[s];
        EXPECT_GT(last[s], 120) << ROOM_CODE_ALPHABET[s];
        EXPECT_LT(last[s], 300) << ROOM_CODE_ALPHABET[s];
    }
}

} // namespace
