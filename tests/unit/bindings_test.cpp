// The controls' configuration file: what each kind of text binds, what each kind of mistake
// says, and that reading it leaves Allegro's own configuration alone.
#include "shell/config_file.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// What the bindings change from the defaults, one "playerN entry=value" per change, in the order
// of the file's entries.
std::string changes(const Bindings &b) {
    // The defaults are the baseline, so an entry that was refused and put back, or that names its
    // own default, leaves no trace. In the AZERTY case `down = S` and `right = D` are already
    // player 2's defaults, and only up and left are printed.
    const Bindings d = default_bindings();
    // Indexed by the action number, so the names must stand in the order of the ACTION_ constants.
    const char *const actions[ACTION_COUNT] = {"up", "down", "left", "right", "blast", "drop"};
    // Buttons are stored from 0 and written from 1: a stored 2 prints as "3". The start marker has
    // to be tested first, or it would print as a number.
    auto button = [](int n) { return n == PAD_START_BUTTONS ? "start" : std::to_string(n + 1); };
    std::string out;
    // Puts a space before every change but the first, so that no change at all gives an empty
    // string. The player index counts from 0 and prints from 1.
    auto add = [&out](int p, const std::string &what) {
        out +=
            (out.empty() ? "" : " ") + std::string("player") + std::to_string(p + 1) + " " + what;
    };
    for (int p = 0; p < PLAYER_COUNT; ++p) {
        for (int a = 0; a < ACTION_COUNT; ++a)
            if (b.key[p][a] != d.key[p][a])
                add(p, std::string(actions[a]) + "=" + key_name(b.key[p][a]));
        // NO_PAD is picked out before the 1 is added, since it stands for no pad and not for an
        // index.
        if (b.pad[p] != d.pad[p])
            add(p,
                "pad=" + (b.pad[p] == NO_PAD ? std::string("none") : std::to_string(b.pad[p] + 1)));
        if (b.pad_blast[p] != d.pad_blast[p])
            add(p, "pad_blast=" + button(b.pad_blast[p]));
        if (b.pad_drop[p] != d.pad_drop[p])
            add(p, "pad_drop=" + button(b.pad_drop[p]));
        if (b.pad_leave[p] != d.pad_leave[p])
            add(p, "pad_leave=" + button(b.pad_leave[p]));
    }
    return out;
}

// Every problem ends in a newline, so an expected text fixes the number of messages and their
// order as well as their wording, and "" means there were none.
std::string joined(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}

// Keeps only the bindings of the parsed configuration, while `problems` still receives what the
// parser says about the text as a whole.
Bindings parse_bindings(const std::string &file, const std::string &text,
                        std::vector<std::string> &problems) {
    return parse_config(file, text, problems).bindings;
}

// Ends in a newline because it is compared with the output of joined().
const std::string UNKNOWN_ENTRY = "unknown entry (up, down, left, right, blast, drop, pad, "
                                  "pad_blast, pad_drop, pad_leave); it is ignored\n";

TEST(BindingsTest, EachFileGivesItsBindingsAndSaysWhatIsWrongWithIt) {
    // `text` is a std::string because the odd bytes case holds a NUL, at which a plain C string
    // would end. `bound` is in the form changes() prints, `problems` in that of joined().
    struct Case {
        const char *what;
        std::string text;
        const char *bound;
        std::string problems;
    };
    // Putting a default back can cause a new clash, so the checks must go on until none is left.
    // With up = S, down = K, left = K, the two Ks go back to S and A; now up and down are both S,
    // and up returns to W. Likewise between players: player 2's UP is refused and goes back to W,
    // which then costs player 1 its blast = W.
    const Case cases[] = {
        {"an empty file", "", "", ""},
        {"player 2 on an AZERTY keyboard", "[player2]\nup = Z\nleft = Q\ndown = S\nright = D\n",
         "player2 up=Z player2 left=Q", ""},
        {"any case, KEY_ or not, comments, CRLF and spaces",
         "# mine\r\n  [Player1]  \r\nBLAST=key_lcontrol\r\n\tDrop =  0_pad \r\n",
         "player1 blast=LCONTROL player1 drop=0_PAD", ""},
        {"pads swapped, other buttons",
         "[player1]\npad = 2\n[player2]\npad = 1\npad_blast = 3\npad_drop = 4\npad_leave = 8\n",
         "player1 pad=2 player2 pad=1 player2 pad_blast=3 player2 pad_drop=4 player2 pad_leave=8",
         ""},
        {"no pad", "[player1]\npad = None\npad_leave = START\n", "player1 pad=none", ""},
        {"a section that is not the game's", "[player3]\nup = Z\n[player1]\nup = I\n",
         "player1 up=I",
         "F: '[player3]': unknown section ([player1], [player2], [sound], [display], [colours], "
         "[computer] or [online]); it is ignored\n"},
        {"an entry before any section", "up = Z\n[player2]\n", "",
         "F: 'up': entry outside a section; it is ignored\n"},
        {"an unknown entry costs nothing else", "[player1]\njump = X\nup = I\n[player2]\nup = Z\n",
         "player1 up=I player2 up=Z", "F: [player1] jump: " + UNKNOWN_ENTRY},
        {"an unknown key name costs only its entry", "[player2]\nup = ZZ\nleft = Q\n",
         "player2 left=Q", "F: [player2] up: unknown key 'ZZ'; player 2's up stays W\n"},
        {"Allegro's scancode_to_name spelling is not a name here", "[player2]\nup = 0 PAD\n", "",
         "F: [player2] up: unknown key '0 PAD'; player 2's up stays W\n"},
        {"no value", "[player1]\nup =\n", "",
         "F: [player1] up: no value; player 1's up stays UP\n"},
        {"an unknown entry, with or without a value", "[player1]\nfire\n", "",
         "F: [player1] fire: " + UNKNOWN_ENTRY},
        {"Escape", "[player1]\nblast = ESC\n", "",
         "F: [player1] blast: ESC cannot be bound: it leaves the match; player 1's blast stays "
         "M\n"},
        {"F11", "[player2]\ndrop = f11\n", "",
         "F: [player2] drop: F11 cannot be bound: it switches between full screen and a window; "
         "player 2's drop stays Y\n"},
        {"one key for two of a player's actions", "[player1]\nblast = UP\nleft = J\n",
         "player1 left=J", "F: [player1] blast: UP is also up; player 1's blast stays M\n"},
        {"the same key written for two actions puts both back", "[player2]\nup = K\ndrop = K\n", "",
         "F: [player2] drop: K is also up; player 2's up and drop stay W and Y\n"},
        {"a key put back on its default can clash again",
         "[player2]\nup = S\ndown = K\nleft = K\nright = L\n", "player2 right=L",
         "F: [player2] left: K is also down; player 2's down and left stay S and A\n"
         "F: [player2] up: S is also down; player 2's up stays W\n"},
        {"player 2 takes player 1's key", "[player2]\nup = UP\n", "",
         "F: [player2] up: UP is also player 1's up; player 2's up stays W\n"},
        {"player 1 takes a key player 2 has by default", "[player1]\nblast = W\n", "",
         "F: [player1] blast: W is also player 2's up; player 1's blast stays M\n"},
        {"both players' sections take one key: player 2 gives way",
         "[player1]\nblast = K\n[player2]\ndrop = K\n", "player1 blast=K",
         "F: [player2] drop: K is also player 1's blast; player 2's drop stays Y\n"},
        {"keys swapped between the players", "[player1]\nblast = W\n[player2]\nup = M\n",
         "player1 blast=W player2 up=M", ""},
        {"player 2 gives way, and player 1 still clashes with its defaults",
         "[player1]\nblast = W\n[player2]\nup = UP\n", "",
         "F: [player2] up: UP is also player 1's up; player 2's up stays W\n"
         "F: [player1] blast: W is also player 2's up; player 1's blast stays M\n"},
        {"the highest pad and buttons",
         "[player1]\npad = 8\npad_blast = 32\n[player2]\npad_leave = 32\n",
         "player1 pad=8 player1 pad_blast=32 player2 pad_leave=32", ""},
        {"pads out of range", "[player1]\npad = 9\n[player2]\npad = 0\n", "",
         "F: [player1] pad: '9' is not a pad (1 to 8, or none); player 1's pad stays 1\n"
         "F: [player2] pad: '0' is not a pad (1 to 8, or none); player 2's pad stays 2\n"},
        {"buttons out of range", "[player1]\npad_blast = 33\n[player2]\npad_leave = -1\n", "",
         "F: [player1] pad_blast: '33' is not a button (1 to 32); player 1's pad_blast stays 1\n"
         "F: [player2] pad_leave: '-1' is not a button (1 to 32, or start); player 2's "
         "pad_leave stays start\n"},
        {"one button for two actions", "[player1]\npad_blast = 2\n", "",
         "F: [player1] pad_blast: button 2 is also pad_drop; player 1's pad_blast stays 1\n"},
        {"an overlong value", "[player1]\nup = " + std::string(40, 'A') + "\n", "",
         "F: [player1] up: value longer than 32 characters; player 1's up stays UP\n"},
        {"an overlong entry name", "[player1]\n" + std::string(40, 'u') + " = A\n", "",
         "F: [player1] '" + std::string(32, 'u') +
             "...': entry name longer than 32 characters; it is ignored\n"},
        {"odd bytes", "[player1]\nup = \xc3\xa9\x01Z\n# \0\xff\n[player2]\n"s, "",
         "F: [player1] up: unknown key '???Z'; player 1's up stays UP\n"},
    };
    for (const Case &c : cases) {
        // A new list for each case, so that one case's messages cannot show up in the next.
        std::vector<std::string> problems;
        Bindings b = parse_bindings("F", c.text, problems);
        // Both results are checked in full: a refused entry must be reported and must also leave
        // the entries around it in force. EXPECT lets the remaining cases run after a failure.
        EXPECT_EQ(changes(b), c.bound) << c.what;
        EXPECT_EQ(joined(problems), c.problems) << c.what;
    }
}

// A damaged file would bury the terminal: ten lines at most, and ten problems are all shown.
TEST(BindingsTest, AFloodOfMistakesIsCutShort) {
    struct Case {
        int mistakes;
        size_t lines;
        std::string last;
    };
    // Past ten problems the tenth line becomes the count of those left out, so nine are shown: 11
    // - 9 = 2 and 13 - 9 = 4.
    const Case cases[] = {
        {10, 10u, "F: 'x10': entry outside a section; it is ignored"},
        {11, 10u, "F: 2 more problems not shown"},
        {13, 10u, "F: 4 more problems not shown"},
    };
    for (const Case &c : cases) {
        // No section is ever opened, so each line x1, x2, ... gives exactly one problem.
        std::string text;
        for (int i = 1; i <= c.mistakes; ++i)
            text += "x" + std::to_string(i) + "\n";
        std::vector<std::string> problems;
        parse_bindings("F", text, problems);
        // Must be an ASSERT: with fewer lines than expected, problems[8] below could read past the
        // end of the list.
        ASSERT_EQ(problems.size(), c.lines) << c.mistakes << " mistakes:\n" << joined(problems);
        // The ninth problem is the last that is shown in all three cases, so the cut must not eat
        // into it.
        EXPECT_EQ(problems[8], "F: 'x9': entry outside a section; it is ignored")
            << c.mistakes << " mistakes";
        EXPECT_EQ(problems.back(), c.last) << c.mistakes << " mistakes";
    }
}

// --print-config's output read back gives the same bindings, with nothing to complain about.
TEST(BindingsTest, PrintedBindingsReadBackTheSame) {
    // Takes in the forms that the defaults do not: no pad, and a number where leaving is on start.
    // Pads and buttons count from 0 here, so pad 0 is written as 1, button 5 as 6 and button 9 as
    // 10. The new keys clash with no other binding, or reading back would refuse them.
    Bindings custom = default_bindings();
    custom.key[1][ACTION_UP] = KEY_Z;
    custom.key[1][ACTION_LEFT] = KEY_Q;
    custom.key[0][ACTION_BLAST] = KEY_RCONTROL;
    custom.pad[0] = NO_PAD;
    custom.pad[1] = 0;
    custom.pad_blast[1] = 5;
    custom.pad_leave[1] = 9;
    for (const Bindings &b : {default_bindings(), custom}) {
        std::vector<std::string> problems;
        // Compares the Bindings themselves rather than the text of changes(). This call also fills
        // `problems`, so the check for an empty list has to follow it.
        EXPECT_EQ(parse_bindings("F", format_bindings(b), problems), b) << format_bindings(b);
        EXPECT_EQ(joined(problems), "");
    }
    // The round trip would still pass if writer and reader changed together; this fixes the text
    // itself for player 1's section.
    EXPECT_NE(format_bindings(default_bindings())
                  .find("[player1]\nup = UP\ndown = DOWN\n"
                        "left = LEFT\nright = RIGHT\nblast = M\n"
                        "drop = SPACE\npad = 1\npad_blast = 1\n"
                        "pad_drop = 2\npad_leave = start\n"),
              std::string::npos);
}

// Names are read in any case and with at most one KEY_ in front: "KEY_KEY_A" is no key. A scancode
// of 0 is the answer for a name that is not known.
TEST(BindingsTest, KeyNamesAreAllegrosConstantsWithoutKey) {
    const struct {
        const char *name;
        int scancode;
    } cases[] = {
        {"A", KEY_A},
        {"z", KEY_Z},
        {"KEY_M", KEY_M},
        {"0", KEY_0},
        {"9_PAD", KEY_9_PAD},
        {"F12", KEY_F12},
        {"esc", KEY_ESC},
        {"SPACE", KEY_SPACE},
        {"UP", KEY_UP},
        {"Enter_Pad", KEY_ENTER_PAD},
        {"SEMICOLON", KEY_SEMICOLON},
        {"UNKNOWN8", KEY_UNKNOWN8},
        {"LSHIFT", KEY_LSHIFT},
        {"ALTGR", KEY_ALTGR},
        {"CAPSLOCK", KEY_CAPSLOCK},
        {"", 0},
        {"KEY_", 0},
        {"KEY_KEY_A", 0},
        {"AA", 0},
        {"(none)", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(key_from_name(c.name), c.scancode) << c.name;
        // Scancode 0 has no name to read back: key_name(0) is null, as checked below.
        if (c.scancode) {
            EXPECT_EQ(key_from_name(key_name(c.scancode)), c.scancode) << c.name;
        }
    }
    // Were two scancodes to share a name, the lookup could return only one of them and the other
    // would fail here. The count starts at 1 because 0 means no key.
    for (int s = 1; s < KEY_MAX; ++s)
        EXPECT_EQ(key_from_name(key_name(s)), s) << "every key has a name of its own";
    // The values just outside the range on either side, 0 and KEY_MAX, give null.
    EXPECT_EQ(key_name(0), nullptr);
    EXPECT_EQ(key_name(KEY_MAX), nullptr);
}

// Allegro keeps its own settings (~/.allegrorc: the sound card, the joystick devices) in the
// same routines; reading the game's file must neither see them nor leave anything behind.
TEST(BindingsTest, ReadingTheFileLeavesAllegrosOwnConfigurationAlone) {
    const char allegro_own[] = "[sound]\ndigi_card = ALSA\n[player1]\nup = Q\n";
    // The length leaves out the array's closing NUL, which is not part of the text.
    set_config_data(allegro_own, sizeof allegro_own - 1);
    std::vector<std::string> problems;
    // The text sets a digi_card of its own and a [player2] entry that Allegro's data lacks, so a
    // leak in this direction would show in one of the two lookups below.
    Bindings b = parse_bindings("F", "[player2]\nup = Z\n[sound]\ndigi_card = NONE\n", problems);
    EXPECT_EQ(changes(b), "player2 up=Z") << "Allegro's [player1] is not the game's";
    EXPECT_EQ(std::string(get_config_string("sound", "digi_card", "")), "ALSA");
    // get_config_string returns its last argument when the entry is missing, so "" means that
    // nothing was added.
    EXPECT_EQ(std::string(get_config_string("player2", "up", "")), "");
}

// Gives each test a new directory of real files, because the checks made before parsing (kind of
// file, size, permission) need something on disk.
class ConfigFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the Xs, so it needs a buffer it may change; `dir` is
        // set only once the directory exists.
        std::string pattern = ::testing::TempDir() + "pellmarsh-bindings.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Binary mode keeps carriage returns and line feeds exactly as given. The stream is a
    // temporary, closed at the end of its statement, so the file is complete before its path is
    // returned.
    std::string write(const std::string &name, const std::string &text) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Returns the problems and hands the changed bindings back through `bound`, which is
    // overwritten by each call. `named` says whether the user asked for this very file: a missing
    // one is reported only then.
    std::string read(const std::string &path, bool named, std::string &bound) {
        std::vector<std::string> problems;
        bound = changes(read_config_file(path, named, problems).bindings);
        return joined(problems);
    }
    std::string dir;
};

TEST_F(ConfigFileTest, AFileThatCannotBeReadLeavesBothPlayersOnTheDefaults) {
    const std::string both = "; every setting keeps its default\n";
    std::string bound;
    EXPECT_EQ(read(dir + "/none.cfg", false, bound), "") << "the user's own file is optional";
    EXPECT_EQ(read(dir + "/none.cfg", true, bound),
              dir + "/none.cfg: cannot read it: No such file or directory" + both);
    EXPECT_EQ(read(dir, true, bound), dir + ": not a regular file" + both);
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ(read(dir + "/fifo", true, bound), dir + "/fifo: not a regular file" + both)
        << "and it returns at once rather than wait for a writer";
    // The 65536 '#' come on top of 17 bytes of entries, which makes 65553, over the limit. The
    // valid up = Z at the start must not be bound either: the file is refused as a whole.
    std::string big = write("big.cfg", "[player2]\nup = Z\n" + std::string(64 * 1024, '#'));
    EXPECT_EQ(read(big, false, bound), big + ": larger than 65536 bytes" + both);
    EXPECT_EQ(bound, "");
    // Allegro also ends a line at a lone carriage return.
    std::string lines = write("lines.cfg", "[player2]\nup = Z\n" + std::string(499, '\r'));
    // Two lines of entries and 499 lone carriage returns make 501 lines, one too many.
    EXPECT_EQ(read(lines, false, bound), lines + ": more than 500 lines" + both);
    std::string crlf_lines;
    // 490 empty lines and the two entries make 492, within the limit. Were CR and LF counted as a
    // line end each, the file would come to 984 and be refused.
    for (int i = 0; i < 490; ++i)
        crlf_lines += "\r\n";
    std::string crlf = write("crlf.cfg", "[player2]\r\nup = Z\r\n" + crlf_lines);
    EXPECT_EQ(read(crlf, false, bound), "");
    EXPECT_EQ(bound, "player2 up=Z");
    std::string locked = write("locked.cfg", "[player2]\nup = Z\n");
    // With no permission bits the file can still be removed in TearDown, which needs write access
    // to the directory and not to the file.
    chmod(locked.c_str(), 0);
    // Root reads it all the same.
    if (geteuid() != 0) {
        EXPECT_EQ(read(locked, false, bound),
                  locked + ": cannot read it: Permission denied" + both);
    }
    std::string good = write("good.cfg", "[player2]\nup = Z\n");
    EXPECT_EQ(read(good, false, bound), "");
    EXPECT_EQ(bound, "player2 up=Z");
}

// The tests share one process: HOME and XDG_CONFIG_HOME go back to what they were.
class ConfigPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // `set` is kept apart from the value because an unset variable and an empty one must be
        // put back differently. The value is copied, since the pointer from getenv may not outlive
        // a later setenv.
        for (Saved &v : saved) {
            const char *value = std::getenv(v.name);
            v.set = value != nullptr;
            v.value = value ? value : "";
        }
    }
    void TearDown() override {
        for (const Saved &v : saved)
            v.set ? setenv(v.name, v.value.c_str(), 1) : unsetenv(v.name);
    }
    struct Saved {
        const char *name;
        bool set;
        std::string value;
    } saved[2] = {{"XDG_CONFIG_HOME", false, ""}, {"HOME", false, ""}};
};

TEST_F(ConfigPathTest, TheUsersFileIsFoundByXdgConfigHomeOrHome) {
    // A null pointer means that the variable is unset, which the table tries separately from an
    // empty one.
    struct Case {
        const char *xdg;
        const char *home;
        const char *path;
    };
    // XDG_CONFIG_HOME counts only as an absolute path; when it is unset, empty or relative,
    // .config under HOME is used. With neither variable there is no path to offer, and the result
    // is empty.
    const Case cases[] = {
        {"/x/conf", "/home/u", "/x/conf/pellmarsh/pellmarsh.cfg"},
        {nullptr, "/home/u", "/home/u/.config/pellmarsh/pellmarsh.cfg"},
        {"", "/home/u", "/home/u/.config/pellmarsh/pellmarsh.cfg"},
        {"relative/conf", "/home/u", "/home/u/.config/pellmarsh/pellmarsh.cfg"},
        {nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        // Both variables are set or removed on each pass, so no case sees what the one before it
        // left.
        c.xdg ? setenv("XDG_CONFIG_HOME", c.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(default_config_path(), c.path) << "XDG_CONFIG_HOME " << (c.xdg ? c.xdg : "unset")
                                                 << ", HOME " << (c.home ? c.home : "unset");
    }
}

} // namespace
