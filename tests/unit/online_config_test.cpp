// The configuration file's [online] section: its lobby entry read as HOST or HOST:PORT, anything
// else in it named in one line and ignored, the section taken as one of the file's own, and
// printed back as it reads.
#include "shell/config_file.h"

#include <gtest/gtest.h>

namespace {

TEST(OnlineConfig, ReadsTheLobbyAndNamesWhatItCannotUse) {
    struct Case {
        const char *text;
        const char *lobby;
        int port;
        const char *problem;
    };
    const Case cases[] = {
        {"[online]\nlobby = lobby.example.org\n", "lobby.example.org", 0, ""},
        {"[player1]\nup = K\n\n[ONLINE]\nLobby = 203.0.113.5:7400\n", "203.0.113.5", 7400, ""},
        {"", "", 0, ""},
        {"[player2]\nup = I\n", "", 0, ""},
        {"[online]\nlobby = a lobby\n", "", 0,
         "F: [online] lobby: 'a lobby' is no HOST or HOST:PORT (a name or an IPv4 address); it "
         "is ignored"},
        {"[online]\nlobby = box:70000\n", "", 0, "'box:70000' is no HOST or HOST:PORT"},
        {"[online]\nlobby =\n", "", 0, "'' is no HOST or HOST:PORT"},
        {"[online]\nloby = box\n", "", 0,
         "F: [online] 'loby': unknown entry (lobby); it is ignored"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> problems;
        const Config got = parse_config("F", c.text, problems);
        EXPECT_EQ(got.online.lobby_host, c.lobby) << c.text;
        EXPECT_EQ(got.online.lobby_port, c.port) << c.text;
        if (*c.problem) {
            ASSERT_EQ(problems.size(), 1u) << c.text;
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        } else {
            EXPECT_TRUE(problems.empty()) << c.text << ": " << problems[0];
        }
        // What --print-config prints reads back the same lobby.
        std::vector<std::string> again_problems;
        const Config again = parse_config("F", format_config(got), again_problems);
        EXPECT_EQ(again.online.lobby_host, got.online.lobby_host) << c.text;
        EXPECT_EQ(again.online.lobby_port, got.online.lobby_port) << c.text;
        EXPECT_TRUE(again_problems.empty()) << c.text;
    }
}

// A packager's build may name a lobby; this project's own builds name none.
TEST(OnlineConfig, TheBuildNamesNoLobbyOfItsOwn) {
    EXPECT_STREQ(default_lobby(), "");
}

} // namespace
