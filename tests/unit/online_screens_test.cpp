// The screens of online play from the menus: the Online screen's entries, the fields a room code
// and an address are typed in (or chosen with a pad), the list of the games on this network as
// the search finds them, and the screen a join waits on. The games and the search are real links
// on 127.0.0.1; nothing here sends anywhere else.
#include "pad_fixture.h"
#include "support.h"

#include "net/enet_setup.h"
#include "net/lan_search.h"
#include "net/link.h"
#include "screens/address_entry.h"
#include "screens/code_entry.h"
#include "screens/entry_list.h"
#include "screens/joining_screen.h"
#include "screens/lan_games.h"
#include "screens/online_menu.h"
#include "shell/palette.h"

#include <arpa/inet.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

const AudioEvent sel = played_sound(SND_SELECT, 1000);
const AudioEvent blip = played_sound(SND_BLIP, 1000);

bool shows_entry(const char *text, int row) {
    return shows_text(text, ENTRY_X, FIRST_ENTRY_Y + ENTRY_SPACING * row, col_white, -1);
}
bool shows_highlight(const char *text, int row) {
    return shows_text(text, ENTRY_X, FIRST_ENTRY_Y + ENTRY_SPACING * row,
                      makecol(GREY_DIM, GREY_DIM, GREY_DIM), col_white);
}

// Runs a field's screen through steps: 'text' is typed on the keyboard (one tick takes it all),
// "<" is Backspace pressed and let go, "!" Enter so, and anything else a script of menu keys as
// run_key_ticks reads it.
void run_field(void (*update)(), const std::vector<std::string> &steps) {
    release_all_keys();
    for (const std::string &s : steps) {
        if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') {
            for (char c : s.substr(1, s.size() - 2))
                simulate_keypress(c);
            update();
        } else if (s == "<" || s == "!") {
            const int k = s == "<" ? KEY_BACKSPACE : KEY_ENTER;
            press(k);
            update();
            release(k);
            update();
        } else {
            run_key_ticks(update, s);
        }
    }
}

// The lines a field's screen shows under the field.
bool says(const std::string &line) {
    return shows_centred_text(line.c_str(), FIELD_W / 2, 100, col_white, -1);
}

using Clock = std::chrono::steady_clock;

// Services `host` and runs `tick` until `done`, for two seconds at most.
bool run_until(NetLink &host, const std::function<void()> &tick,
               const std::function<bool()> &done) {
    const Clock::time_point start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > std::chrono::seconds(2))
            return false;
        link_service(host);
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

uint32_t loopback() {
    return htonl(INADDR_LOOPBACK);
}

// A game hosting on a free port of 127.0.0.1, closed at the end.
struct Host {
    NetLink link;
    uint16_t port = 0;
    Host() {
        std::string error;
        EXPECT_TRUE(link_host(link, 0, 0, error)) << error;
        port = link_port(link);
    }
    ~Host() { link_close(link); }
};

} // namespace

TEST_F(GameTest, OnlineLeadsToItsFourEntriesAndShowsWhatWentWrong) {
    const struct {
        const char *keys;
        OnlineEntry chosen;
    } cases[] = {
        {"- S", ONLINE_HOST},        {"- D - S", ONLINE_CODE}, {"- D - D - S", ONLINE_NETWORK},
        {"- U - S", ONLINE_ADDRESS}, {"- E", ONLINE_COUNT},    {"- ES", ONLINE_COUNT},
        {"S*3", ONLINE_COUNT}};
    for (const auto &c : cases) {
        online_menu_list.cursor = 0;
        online_menu_screen.enter();
        run_key_ticks(online_menu_screen.update, c.keys);
        EXPECT_EQ(online_menu_choice, c.chosen) << c.keys;
        EXPECT_EQ(online_menu_screen.is_done(), std::string(c.keys) != "S*3") << c.keys;
    }
    online_menu_note = "the connection to player 1 was lost";
    online_menu_list.cursor = 0;
    online_menu_screen.enter();
    online_menu_screen.draw();
    EXPECT_TRUE(shows_centred_text("Online", FIELD_W / 2, 20, col_white, -1));
    EXPECT_TRUE(shows_highlight("HOST A GAME", 0));
    EXPECT_TRUE(shows_entry("Join with a code", 1));
    EXPECT_TRUE(shows_entry("Games on this network", 2));
    EXPECT_TRUE(shows_entry("Join by address", 3));
    EXPECT_TRUE(shows_centred_text(online_menu_note.c_str(), FIELD_W / 2, 130, col_white, -1));
    // A choice forgets what went wrong before it.
    run_key_ticks(online_menu_screen.update, "- D - S");
    EXPECT_EQ(online_menu_note, "");
}

TEST_F(GameTest, ARoomCodeIsTypedOrChosenWithAPad) {
    struct Case {
        const char *what;
        std::vector<std::string> steps;
        const char *text;
        bool chosen;
        const char *problem;
    };
    const Case cases[] = {
        {"typed in small letters, Enter", {"'k7xp2m'", "!"}, "K7XP2M", true, ""},
        {"Space joins too", {"'K7XP2M'", "- S"}, "K7XP2M", true, ""},
        {"Backspace takes the last away", {"'K7XQ'", "<", "'P2M'", "!"}, "K7XP2M", true, ""},
        {"a 0 is refused", {"'K0'"}, "K", false, "0 is never in a room code"},
        {"an L is refused, typed small", {"'l'"}, "", false, "l is never in a room code"},
        {"too short", {"'K7X'", "!"}, "K7X", false, "a room code has six characters"},
        {"a seventh character", {"'K7XP2MQ'"}, "K7XP2M", false, "a room code has six characters"},
        // Up steps from the first character, Down from the last; Right goes on to the next.
        {"a pad chooses", {"- U - U - D - U - R - D - R - U"}, "3Z2", false, ""},
        {"Right before any character does nothing", {"- R - U"}, "2", false, ""},
        {"Left takes the last away", {"'K7'", "- L"}, "K", false, ""},
        {"a refusal goes once a character is taken", {"'O'", "'K'"}, "K", false, ""},
        {"Escape goes back", {"'K7'", "- E"}, "K7", false, ""},
    };
    for (const Case &c : cases) {
        clear_field(code_entry_field);
        code_entry_screen.enter();
        run_field(code_entry_screen.update, c.steps);
        EXPECT_EQ(code_entry_field.text, c.text) << c.what;
        EXPECT_EQ(code_entry_chosen, c.chosen) << c.what;
        EXPECT_EQ(code_entry_field.problem, c.problem) << c.what;
        if (c.chosen) {
            EXPECT_EQ(room_code_text(code_entry_code), c.text) << c.what;
        }
        code_entry_screen.draw();
        if (*c.problem) {
            EXPECT_TRUE(says(c.problem)) << c.what;
        }
    }
    EXPECT_TRUE(code_entry_screen.is_done()) << "Escape";

    // Each character taken is heard as a move, the code handed in as a choice.
    clear_field(code_entry_field);
    code_entry_screen.enter();
    clear_audio_log();
    run_field(code_entry_screen.update, {"'K7'", "- U", "!"});
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{sel, sel, sel, blip}));

    // Keys held as it opens, and keys typed before, do nothing; the code is kept, with the
    // character the pad would change next after it, highlighted, and a '_' for each one to come.
    simulate_keypress('Q');
    press(KEY_ENTER);
    code_entry_screen.enter();
    code_entry_screen.update();
    EXPECT_EQ(code_entry_field.text, "K72");
    EXPECT_FALSE(code_entry_screen.is_done());
    release(KEY_ENTER);
    code_entry_screen.draw();
    EXPECT_TRUE(shows_centred_text("Join with a code", FIELD_W / 2, 20, col_white, -1));
    EXPECT_TRUE(shows_text("K72", ENTRY_X, FIRST_ENTRY_Y, col_white, -1));
    EXPECT_TRUE(shows_text("_", ENTRY_X + 24, FIRST_ENTRY_Y, makecol(GREY_DIM, GREY_DIM, GREY_DIM),
                           col_white));
    EXPECT_TRUE(shows_text("__", ENTRY_X + 32, FIRST_ENTRY_Y, col_white, -1));
}

// With a pad alone: the stick through the characters, its first button to join.
TEST_F(GameTest, ARoomCodeIsChosenWithAPadsStickAndButton) {
    plug_pad(0);
    clear_field(code_entry_field);
    code_entry_screen.enter();
    code_entry_screen.update();
    for (int i = 0; i < ROOM_CODE_LENGTH; ++i)
        for (int axis : {STICK_Y, STICK_X}) {
            lean(0, axis, axis == STICK_Y ? -128 : 127);
            code_entry_screen.update();
            lean(0, axis, 0);
            code_entry_screen.update();
        }
    hold(0, BUTTON_A);
    code_entry_screen.update();
    EXPECT_TRUE(code_entry_chosen);
    EXPECT_EQ(code_entry_field.text, "222222");
}

TEST_F(GameTest, AnAddressTakesThePort7355WhenNoneIsTyped) {
    struct Case {
        const char *typed;
        bool handed_in;
        bool chosen;
        const char *host;
        uint16_t port;
        const char *problem;
    };
    const Case cases[] = {
        {"192.168.1.20", true, true, "192.168.1.20", 7355, ""},
        {"192.168.1.20:8000", true, true, "192.168.1.20", 8000, ""},
        {"Pellmarsh.Example", true, true, "pellmarsh.example", 7355, ""},
        {"host:99999", true, false, "", 0, "type HOST or HOST:PORT, as 192.168.1.20:7355"},
        {"", true, false, "", 0, "type HOST or HOST:PORT, as 192.168.1.20:7355"},
        {"a_", false, false, "", 0, "_ is never in an address"},
    };
    for (const Case &c : cases) {
        clear_field(address_entry_field);
        address_entry_screen.enter();
        run_field(address_entry_screen.update,
                  {"'" + std::string(c.typed) + "'", c.handed_in ? "!" : "-"});
        EXPECT_EQ(address_entry_chosen, c.chosen) << c.typed;
        EXPECT_EQ(address_entry_screen.is_done(), c.chosen) << c.typed;
        EXPECT_EQ(address_entry_field.problem, c.problem) << c.typed;
        if (c.chosen) {
            EXPECT_EQ(address_entry_host, c.host) << c.typed;
            EXPECT_EQ(address_entry_port, c.port) << c.typed;
        }
    }
    // A long address shows its end, where the typing is.
    clear_field(address_entry_field);
    address_entry_screen.enter();
    run_field(address_entry_screen.update, {"'a-long-name-for-a-machine.example:7355'"});
    address_entry_screen.draw();
    EXPECT_TRUE(shows_text("for-a-machine.example:7355", ENTRY_X, FIRST_ENTRY_Y, col_white, -1));
    EXPECT_TRUE(shows_text(" ", ENTRY_X + 8 * 26, FIRST_ENTRY_Y,
                           makecol(GREY_DIM, GREY_DIM, GREY_DIM), col_white));
}

// The search as a value on a clock the test gives: it asks at once and again a second later,
// keeps a game for as long as it answers, and forgets one that has not for two and a half.
TEST(LanSearch, KeepsTheGamesThatAnswerAndForgetsTheOnesGoneQuiet) {
    Host host;
    LanSearch s;
    std::string error;
    ASSERT_TRUE(lan_search_start(s, host.port, {loopback()}, 1.0, 3, error)) << error;
    lan_search_step(s, 0);
    ASSERT_TRUE(run_until(
        host.link, [&] { lan_search_step(s, 0.1); }, [&] { return !s.found.empty(); }));
    ASSERT_EQ(s.found.size(), 1u);
    EXPECT_EQ(ip_text(s.found[0].host), "127.0.0.1");
    // Asked again, it answers again: one game still.
    lan_search_step(s, 1.0);
    EXPECT_TRUE(run_until(
        host.link, [&] { lan_search_step(s, 1.1); }, [&] { return s.found[0].last_heard == 1.1; }));
    EXPECT_EQ(s.found.size(), 1u);
    link_close(host.link);
    lan_search_step(s, 2.0);
    lan_search_step(s, 3.5);
    EXPECT_EQ(s.found.size(), 1u) << "2.4 s since it answered";
    EXPECT_FALSE(lan_search_asking(s)) << "three rounds asked";
    lan_search_step(s, 3.7);
    EXPECT_TRUE(s.found.empty());
    lan_search_stop(s);
}

namespace {

uint16_t searched_port = 0;
std::vector<uint32_t> loopback_only() {
    return {loopback()};
}

} // namespace

TEST_F(GameTest, GamesOnThisNetworkListsTheGamesFoundAndJoinsTheOneChosen) {
    lan_games_targets = loopback_only;
    {
        Host host;
        searched_port = lan_games_port = host.port;
        lan_games_screen.enter();
        lan_games_screen.draw();
        EXPECT_TRUE(shows_centred_text("Games on this network", FIELD_W / 2, 20, col_white, -1));
        EXPECT_TRUE(shows_centred_text("looking for games on this network ...", FIELD_W / 2, 130,
                                       col_white, -1));
        run_key_ticks(lan_games_screen.update, "- S");
        EXPECT_FALSE(lan_games_screen.is_done()) << "nothing to choose yet";
        ASSERT_TRUE(run_until(
            host.link, [] { run_key_ticks(lan_games_screen.update, "-"); },
            [] { return lan_games_list.count == 1; }));
        lan_games_screen.draw();
        EXPECT_TRUE(shows_highlight("127.0.0.1", 0));
        run_key_ticks(lan_games_screen.update, "- S");
        EXPECT_TRUE(lan_games_screen.is_done());
        EXPECT_EQ(lan_games_choice, "127.0.0.1");

        lan_games_screen.enter();
        run_key_ticks(lan_games_screen.update, "- E");
        EXPECT_TRUE(lan_games_screen.is_done());
        EXPECT_EQ(lan_games_choice, "");
    }
    lan_games_targets = lan_search_targets;
    lan_games_port = NET_DEFAULT_PORT;
}

namespace {

// The joiner's link on a clock the test moves on: five seconds of silence take none.
double moved_by = 0;
double moved_clock() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count() + moved_by;
}

double seconds_now() {
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

} // namespace

// A join by address on the screen that waits for it: the line while it connects, and the menu of
// the game once the host's hello is in.
TEST_F(GameTest, AJoinSaysWhatItWaitsForAndEndsOnceJoined) {
    Host host;
    NetLink link;
    ASSERT_TRUE(join_by_address(joining, link, "127.0.0.1", host.port, 0, seconds_now()));
    joining_screen.enter();
    joining_screen.draw();
    const std::string named = "127.0.0.1:" + std::to_string(host.port);
    EXPECT_TRUE(shows_centred_text(("connecting to " + named + " ...").c_str(), FIELD_W / 2,
                                   FIRST_ENTRY_Y, col_white, -1));
    EXPECT_TRUE(run_until(
        host.link, [] { run_key_ticks(joining_screen.update, "-"); }, joining_screen.is_done));
    EXPECT_EQ(joining.phase, Joining::Phase::Joined);
    EXPECT_EQ(link.state, LinkState::Connected);
    EXPECT_EQ(joining.named, named);
    link_close(link);
}

// Escape gives a join up at once, and leaves nothing open; a join that fails says why until
// Escape goes back.
TEST_F(GameTest, EscapeGivesAJoinUpAndAFailedOneSaysWhy) {
    Host host;
    NetLink link;
    ASSERT_TRUE(join_by_address(joining, link, "127.0.0.1", host.port, 0, seconds_now()));
    joining_screen.enter();
    run_key_ticks(joining_screen.update, "E - E");
    EXPECT_TRUE(joining_screen.is_done());
    EXPECT_EQ(joining.phase, Joining::Phase::Failed);
    EXPECT_EQ(link.host, nullptr);

    link.clock = moved_clock;
    const uint16_t gone = host.port;
    link_close(host.link);
    ASSERT_TRUE(join_by_address(joining, link, "127.0.0.1", gone, 0, seconds_now()));
    joining_screen.enter();
    run_key_ticks(joining_screen.update, "-");
    EXPECT_EQ(joining.phase, Joining::Phase::Connecting);
    moved_by += NET_LOST_SECONDS;
    run_key_ticks(joining_screen.update, "-");
    EXPECT_FALSE(joining_screen.is_done());
    const std::string why = "no game at 127.0.0.1:" + std::to_string(gone);
    EXPECT_EQ(joining.error, why);
    EXPECT_EQ(link.host, nullptr);
    joining_screen.draw();
    EXPECT_TRUE(shows_centred_text(why.c_str(), FIELD_W / 2, FIRST_ENTRY_Y, col_white, -1));
    EXPECT_TRUE(shows_centred_text("Escape: back", FIELD_W / 2, 110, col_note_text, -1));
    run_key_ticks(joining_screen.update, "- E");
    EXPECT_TRUE(joining_screen.is_done());
}

// By code: the lobby is asked, and one that says nothing for five seconds is named; a name that
// is no machine's is named before anything is sent.
TEST(Joining, ByCodeNamesALobbyThatDoesNotAnswer) {
    Host silent;
    const uint16_t port = silent.port;
    link_close(silent.link);
    NetLink link;
    Joining j;
    RoomCode code;
    ASSERT_TRUE(room_code_parse("K7XP2M", code));
    ASSERT_TRUE(join_by_code(j, link, "127.0.0.1", port, code, 0, 100));
    const std::string lobby = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(joining_line(j), "asking the lobby at " + lobby + " for room K7XP2M ...");
    joining_step(j, 0, 104);
    EXPECT_TRUE(joining_on(j));
    joining_step(j, 0, 100 + LOBBY_ANSWER_SECONDS + 0.1);
    EXPECT_EQ(j.phase, Joining::Phase::Failed);
    EXPECT_EQ(j.error, "the lobby at " + lobby + " does not answer");
    EXPECT_EQ(link.host, nullptr);

    EXPECT_FALSE(join_by_code(j, link, "no-such-lobby..invalid", 0, code, 0, 100));
    EXPECT_EQ(j.error, "cannot find the lobby \"no-such-lobby..invalid\"");
    EXPECT_FALSE(join_by_address(j, link, "no-such-host..invalid", 7355, 0, 100));
    EXPECT_EQ(j.error, "cannot find the host \"no-such-host..invalid\"");
}
