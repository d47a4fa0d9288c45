/*
 * Checks how a command line becomes settings, an action or an error message, by handing argument
 * lists to parse_options in this one process. Each test holds a table of cases and walks it in a
 * loop, rebuilding what the parser returned as one line of text to compare. Only one test goes on
 * to report_options, with the output streams captured; the help text is searched for the options'
 * names. Many lists are parsed one after another, so the expected results hold only if no parse
 * leaves anything behind that changes the next.
 */
#include "shell/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The outcome as one line: "play window=W scale=N mute=M low_cpu=L" (and " computer=LEVEL" when
// the computer plays), "help", "version" or "error: ...".
std::string outcome(std::vector<const char *> args) {
    // The parser expects the program's name first, as main gets it, so the cases leave it out and
    // it is put in here. The list is taken by value, which keeps the insertion away from the table
    // the caller still prints from.
    args.insert(args.begin(), "/usr/lib/games/pellmarsh/pellmarsh");
    Options o = parse_options(static_cast<int>(args.size()), args.data());
    switch (o.action) {
    case OptionsAction::ShowHelp:
        return "help";
    case OptionsAction::ShowVersion:
        return "version";
    case OptionsAction::Fail:
        // The message comes bare, without the program's name or the hint about --help; those show
        // up only in what report_options prints.
        return "error: " + o.error;
    case OptionsAction::PrintConfig:
        // With no file named the line ends in the space after "print-config", and the expected
        // text of that case carries the same space.
        return "print-config " + o.settings.config_file;
    case OptionsAction::Play:
        // Only a plain start goes on to the settings below. For the other actions the line says
        // nothing of them, so a case for an error or the help does not pin what the settings held.
        break;
    }
    const Settings &s = o.settings;
    std::string line = "play window=" + std::to_string(s.windowed) +
                       " scale=" + std::to_string(s.scale) + " mute=" + std::to_string(s.mute) +
                       " low_cpu=" + std::to_string(s.low_cpu);
    // The level is left out when it is Off, so the cases that never mention the computer need not
    // spell it out.
    if (s.computer != ComputerLevel::Off)
        line += std::string(" computer=") + computer_level_name(s.computer);
    return line;
}

} // namespace

TEST(OptionsTest, ArgumentListsGiveSettingsOrAnError) {
    struct Case {
        std::vector<const char *> args;
        const char *expected;
    };
    // Options act in the order given. A scale implies the window, so --scale=3 gives window=1, and
    // a later -f takes back both: --scale=4 -f ends at window=0 scale=2. Long names may be cut
    // short (--low, --comp) and short ones run together (-wm). A level must be attached, as in
    // -chard or --computer=hard; set apart, hard is a stray argument, and gets the hint only
    // because --computer came with it. --help ends the matter at once, so the --bogus after it is
    // not reported.
    const Case cases[] = {
        {{}, "play window=0 scale=2 mute=0 low_cpu=0"},
        {{"-w"}, "play window=1 scale=2 mute=0 low_cpu=0"},
        {{"--window"}, "play window=1 scale=2 mute=0 low_cpu=0"},
        {{"--window", "--fullscreen"}, "play window=0 scale=2 mute=0 low_cpu=0"},
        {{"-f", "-w"}, "play window=1 scale=2 mute=0 low_cpu=0"},
        {{"--scale=3"}, "play window=1 scale=3 mute=0 low_cpu=0"},
        {{"--scale", "1"}, "play window=1 scale=1 mute=0 low_cpu=0"},
        {{"--scale=4", "-f"}, "play window=0 scale=2 mute=0 low_cpu=0"},
        {{"-m", "--low-cpu"}, "play window=0 scale=2 mute=1 low_cpu=1"},
        {{"-wm"}, "play window=1 scale=2 mute=1 low_cpu=0"},
        {{"--mute", "--low"}, "play window=0 scale=2 mute=1 low_cpu=1"},
        {{"-h"}, "help"},
        {{"--help", "--bogus"}, "help"},
        {{"--window", "--help"}, "help"},
        {{"--version"}, "version"},
        {{"--bogus"}, "error: unrecognized option '--bogus'"},
        {{"--bogus=1"}, "error: unrecognized option '--bogus'"},
        {{"-x"}, "error: invalid option -- 'x'"},
        {{"-wx"}, "error: invalid option -- 'x'"},
        {{"--scale"}, "error: option '--scale' requires an argument"},
        {{"--scale=0"}, "error: invalid scale '0'; give a whole number from 1 to 4"},
        {{"--scale=5"}, "error: invalid scale '5'; give a whole number from 1 to 4"},
        {{"--scale=2x"}, "error: invalid scale '2x'; give a whole number from 1 to 4"},
        {{"--scale="}, "error: invalid scale ''; give a whole number from 1 to 4"},
        {{"--mute=yes"}, "error: option '--mute' doesn't allow an argument"},
        {{"--low-cpu=1"}, "error: option '--low-cpu' doesn't allow an argument"},
        {{"now"}, "error: unexpected argument 'now'"},
        {{"-c"}, "play window=0 scale=2 mute=0 low_cpu=0 computer=normal"},
        {{"--computer"}, "play window=0 scale=2 mute=0 low_cpu=0 computer=normal"},
        {{"--computer=easy"}, "play window=0 scale=2 mute=0 low_cpu=0 computer=easy"},
        {{"-chard", "-w"}, "play window=1 scale=2 mute=0 low_cpu=0 computer=hard"},
        {{"--comp=hard", "--computer=normal"},
         "play window=0 scale=2 mute=0 low_cpu=0 computer=normal"},
        {{"--computer=expert"}, "error: invalid level 'expert'; give easy, normal or hard"},
        {{"--computer=Hard"}, "error: invalid level 'Hard'; give easy, normal or hard"},
        {{"--computer="}, "error: invalid level ''; give easy, normal or hard"},
        {{"--computer", "hard"},
         "error: unexpected argument 'hard'; give the level as --computer=hard"},
        {{"easy"}, "error: unexpected argument 'easy'"},
        {{"-w", "--", "-m"}, "error: unexpected argument '-m'"},
    };
    for (const Case &c : cases) {
        // Joined only for the failure message, since many cases share their first argument and
        // would be hard to tell apart by it alone.
        std::string line;
        for (const char *a : c.args)
            line += std::string(" ") + a;
        EXPECT_EQ(outcome(c.args), c.expected) << "arguments:" << line;
    }
}

// --config names a file that must be there; --print-config prints and exits, after the file.
TEST(OptionsTest, TheControlsFileIsNamedOrPrinted) {
    struct Case {
        std::vector<const char *> args;
        // A std::string and not a pointer, because some of the expected lines are put together at
        // run time from the path of the test data.
        std::string expected;
    };
    // Any plain file that exists would do, since only its path is compared. The strings here have
    // names because the table keeps bare pointers into them: a temporary's c_str() would be gone
    // before the loop reads it.
    const std::string here = PELLMARSH_TEST_DATA "/unseeded_deals.txt";
    const std::string config_here = "--config=" + here;
    // A file where a folder should be: ENOTDIR, which is as missing as ENOENT.
    const std::string under_a_file = config_here + "/x";
    // Unlike --help, --print-config does not end the parsing: a --config after it is still taken,
    // and a --help after it wins. A good file does not excuse a stray argument either, as the case
    // with now shows.
    const Case cases[] = {
        {{"--config", here.c_str(), "--print-config"}, "print-config " + here},
        {{"--print-config", config_here.c_str()}, "print-config " + here},
        {{"--print-config"}, "print-config "},
        {{"--print-config", "--help"}, "help"},
        {{"--config=/nonexistent/pellmarsh.cfg"},
         "error: configuration file '/nonexistent/pellmarsh.cfg' does not exist"},
        {{under_a_file.c_str()}, "error: configuration file '" + here + "/x' does not exist"},
        {{"--config", here.c_str(), "now"}, "error: unexpected argument 'now'"},
        {{"--config"}, "error: option '--config' requires an argument"},
        {{"--print-config=x"}, "error: option '--print-config' doesn't allow an argument"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outcome(c.args), c.expected) << c.args[0];
    // The line that outcome builds for a plain start does not show the file, so the setting is
    // read directly here. The program's name is in the list by hand, which makes the count 3.
    std::vector<const char *> args = {"pellmarsh", "--config", here.c_str()};
    Options o = parse_options(3, args.data());
    EXPECT_EQ(o.action, OptionsAction::Play);
    EXPECT_EQ(o.settings.config_file, here);
}

// What the program prints for each action, and with which exit status.
TEST(OptionsTest, ReportsGoToTheirStreamWithTheirStatus) {
    struct Case {
        std::vector<const char *> args;
        // The status is -1 when there is nothing to report and play goes ahead, as for the empty
        // list; 0 follows the help and the version, and 2 a usage error.
        int status;
        std::string out;
        std::string err;
    };
    // Help and version go to the standard output, errors to the standard error with the name in
    // front and the hint after. The help is compared with usage_text() itself, so its wording can
    // change freely, while a new version number has to be entered here too.
    const Case cases[] = {
        {{"--version"}, 0, "pellmarsh 1.1.0\n", ""},
        {{"-h"}, 0, usage_text(), ""},
        {{"--scale=9"},
         2,
         "",
         "pellmarsh: invalid scale '9'; give a whole number from 1 to 4\n"
         "Try 'pellmarsh --help' for more information.\n"},
        {{"-cexpert"},
         2,
         "",
         "pellmarsh: invalid level 'expert'; give easy, normal or hard\n"
         "Try 'pellmarsh --help' for more information.\n"},
        {{}, -1, "", ""},
    };
    for (const Case &c : cases) {
        std::vector<const char *> args = c.args;
        args.insert(args.begin(), "pellmarsh");
        // GoogleTest allows one capture of each stream at a time, so both must be ended by their
        // GetCaptured calls before the next case starts them again.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = report_options(parse_options(static_cast<int>(args.size()), args.data()));
        // The standard output is given back before its text is compared, so a failure reported
        // from here on is seen and not swallowed by the capture.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(status, c.status);
    }
}

// Every option the parser takes is on a line of the help, which also names the controls.
TEST(OptionsTest, TheHelpNamesEveryOptionAndTheControls) {
    const std::string help = usage_text();
    // The list is kept by hand: an option added to the parser is not missed here until its name is
    // added too. The replay and online options are looked for in the tests below.
    for (const char *needle :
         {"-h, --help", "--version", "-f, --fullscreen", "-w, --window", "--scale=N", "-m, --mute",
          "--low-cpu", "--config=FILE", "--print-config", "-c, --computer[=LEVEL]",
          "Player 1:", "Player 2:", "Game pads:", "F11 or Alt+Enter"})
        EXPECT_NE(help.find(needle), std::string::npos) << needle;
}

// --replay names the file, --check replays it with no display, --record names a folder; what
// cannot go together is a usage error.
TEST(OptionsTest, ReplayOptionsNameTheirFileOrFolder) {
    // Here the same file serves as something that exists but is no folder, which --record must
    // refuse.
    const std::string here = PELLMARSH_TEST_DATA "/unseeded_deals.txt";
    const std::string record_file = "--record=" + here;
    struct Case {
        std::vector<const char *> args;
        std::string expected;
    };
    // Nothing here creates x.replay or /tmp/replays, yet both are expected to be taken: unlike
    // --config, these options do not require at parsing that the path exists. Options that clash
    // are refused whatever their values, as --record=/tmp is beside --replay.
    const Case cases[] = {
        {{"--replay=x.replay"}, "replay=x.replay check=0 record="},
        {{"--replay", "x.replay", "--check", "-m"}, "replay=x.replay check=1 record="},
        {{"--record=/tmp/replays", "-c"}, "replay= check=0 record=/tmp/replays"},
        {{"--check"}, "error: option '--check' needs --replay=FILE"},
        {{"--replay=x.replay", "--computer"},
         "error: option '--computer' cannot be used with --replay"},
        {{"--replay=x.replay", "--record=/tmp"},
         "error: option '--record' cannot be used with --replay"},
        {{record_file.c_str()}, "error: '" + here + "' is not a folder to record in"},
        {{"--record="}, "error: option '--record' needs a folder"},
        {{"--replay"}, "error: option '--replay' requires an argument"},
        {{"--check=1"}, "error: option '--check' doesn't allow an argument"},
    };
    for (const Case &c : cases) {
        std::vector<const char *> args = c.args;
        args.insert(args.begin(), "pellmarsh");
        const Options o = parse_options(static_cast<int>(args.size()), args.data());
        // The line from outcome shows none of these three settings, so another is built. An option
        // not given leaves nothing after its equals sign.
        const std::string got = o.action == OptionsAction::Fail
                                    ? "error: " + o.error
                                    : "replay=" + o.settings.replay_file +
                                          " check=" + std::to_string(o.settings.check) +
                                          " record=" + o.settings.record_dir;
        EXPECT_EQ(got, c.expected) << c.args[0];
    }
    const std::string help = usage_text();
    for (const char *needle : {"--replay=FILE", "--check", "--record=DIR", "last.replay"})
        EXPECT_NE(help.find(needle), std::string::npos) << needle;
}

// --host takes a port, --join an address (or nothing, to look on the local network), --delay a
// number of ticks for the host; anything malformed is a usage error.
TEST(OptionsTest, OnlineOptionsTakeAPortAnAddressOrADelay) {
    struct Case {
        std::vector<const char *> args;
        std::string expected;
    };
    // A port of 0 means none was typed, which is why --host=0 is an error while 65535 is taken and
    // 65536 is not. In the same way a delay of -1 means none was chosen, and stays distinct from
    // --delay=0. Of --host and --join the later one wins, but --room refuses to stand with either.
    // A room code alone makes a joiner with an empty address, and is kept as typed: k7xp2m is not
    // turned into capitals.
    const Case cases[] = {
        {{"--host"}, "host port=0 delay=-1"},
        {{"--host=7400", "--delay=0"}, "host port=7400 delay=0"},
        {{"--host=65535", "-c"}, "host port=65535 delay=-1"},
        {{"--join"}, "join '' port=0"},
        {{"--join=192.0.2.7"}, "join '192.0.2.7' port=0"},
        {{"--join=game-box.local:7400"}, "join 'game-box.local' port=7400"},
        {{"--host", "--join=a"}, "join 'a' port=0"},
        {{"--host=0"}, "error: invalid port '0'; give a whole number from 1 to 65535"},
        {{"--host=65536"}, "error: invalid port '65536'; give a whole number from 1 to 65535"},
        {{"--host=7a"}, "error: invalid port '7a'; give a whole number from 1 to 65535"},
        {{"--host="}, "error: invalid port ''; give a whole number from 1 to 65535"},
        {{"--join=:7400"},
         "error: invalid address ':7400'; give HOST or HOST:PORT, HOST a name or an IPv4 address"},
        {{"--join=box:"},
         "error: invalid address 'box:'; give HOST or HOST:PORT, HOST a name or an IPv4 address"},
        {{"--join=box:99999"},
         "error: invalid address 'box:99999'; give HOST or HOST:PORT, HOST a name or an IPv4 "
         "address"},
        {{"--join=a b"},
         "error: invalid address 'a b'; give HOST or HOST:PORT, HOST a name or an IPv4 address"},
        {{"--delay=4", "--host"}, "error: invalid delay '4'; give 0 to 3"},
        {{"--delay=2"}, "error: option '--delay' goes with --host, whose choice it is"},
        {{"--join=a", "--delay=1"}, "error: option '--delay' goes with --host, whose choice it is"},
        {{"--host", "--replay=x"},
         "error: options '--host' and '--join' cannot be used with --replay"},
        // Through a lobby: a room code for the host, a join by code; the code itself is checked
        // by the program, which knows codes (tests/e2e/lobby.sh).
        {{"--host", "--lobby=lobby.example.org"},
         "host port=0 delay=-1 lobby 'lobby.example.org':0 room ''"},
        {{"--room=k7xp2m", "--lobby=203.0.113.5:7400"},
         "join '' port=0 lobby '203.0.113.5':7400 room 'k7xp2m'"},
        // The lobby may come from the configuration file or the build, which the program asks.
        {{"--room=K7XP2M"}, "join '' port=0 lobby '':0 room 'K7XP2M'"},
        {{"--lobby=x"}, "error: option '--lobby' goes with --host or --room"},
        {{"--join=a", "--lobby=x"}, "error: option '--lobby' goes with --host or --room"},
        {{"--room=K7XP2M", "--join=a", "--lobby=x"},
         "error: options '--join' and '--room' cannot be used together"},
        {{"--room=K7XP2M", "--host", "--lobby=x"},
         "error: options '--host' and '--room' cannot be used together"},
        {{"--host", "--lobby=a b"},
         "error: invalid lobby 'a b'; give HOST or HOST:PORT, HOST a name or an IPv4 address"},
    };
    for (const Case &c : cases) {
        std::vector<const char *> args = c.args;
        args.insert(args.begin(), "pellmarsh");
        const Options o = parse_options(static_cast<int>(args.size()), args.data());
        const Settings &s = o.settings;
        // Stays empty when neither role was set. No case expects an empty line, so an online
        // option that was quietly dropped fails the comparison.
        std::string got;
        if (o.action == OptionsAction::Fail)
            got = "error: " + o.error;
        else if (s.online == OnlineRole::Host)
            got = "host port=" + std::to_string(s.port) + " delay=" + std::to_string(s.input_delay);
        else if (s.online == OnlineRole::Join)
            got = "join '" + s.join_host + "' port=" + std::to_string(s.port);
        // Either a lobby or a room is enough to add this part, so --room=K7XP2M alone shows lobby
        // '':0. The plain host and join cases stay free of it, and an error stands by itself.
        if (o.action != OptionsAction::Fail && (!s.lobby_host.empty() || !s.room.empty()))
            got += " lobby '" + s.lobby_host + "':" + std::to_string(s.lobby_port) + " room '" +
                   s.room + "'";
        EXPECT_EQ(got, c.expected) << c.args[0];
    }
    const std::string help = usage_text();
    // The brackets are part of what is searched for: they tell the reader of the help which values
    // may be left out.
    for (const char *needle : {"--host[=PORT]", "--join[=HOST[:PORT]]", "--delay=N",
                               "--lobby=HOST[:PORT]", "--room=CODE"})
        EXPECT_NE(help.find(needle), std::string::npos) << needle;
}
