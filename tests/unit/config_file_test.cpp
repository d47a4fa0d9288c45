// The configuration file beyond the controls: the preferences' sections read and printed, and
// the writer that the menus change the file with, which keeps everything else the user wrote.
#include "files_fixture.h"

#include "shell/config_file.h"
#include "shell/in_effect.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Every line gets its own line end, so an empty list gives an empty string and one comparison
// covers the number, text and order of the problems.
std::string joined(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}

// Binary mode hands back every byte as it lies on disk, line ends included. A file that cannot be
// opened reads as empty text, so a missing file and an empty one look the same here.
std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the caller's next line runs. Truncating rewrites an existing file in place, which leaves its
// permissions as they were.
void write_text(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

TEST(PreferencesTest, EachSectionGivesItsPreferencesAndSaysWhatIsWrongWithIt) {
    // The problem texts below name the defaults for music (5), full screen (yes), scale (2),
    // palette (usual) and level (normal). Each of those is set to something else here, so an entry
    // that was parsed but not stored would show.
    Preferences all = default_preferences();
    all.music_volume = 7;
    all.effects_volume = 0;
    all.full_screen = false;
    all.window_scale = 3;
    all.low_cpu = true;
    all.palette = PaletteKind::ColourBlindSafe;
    all.computer = ComputerLevel::Hard;
    struct Case {
        const char *what;
        const char *text;
        Preferences preferences;
        const char *problems;
    };
    // The problems are listed in the order of the file's lines. In the last case a bad value
    // leaves that entry at its default, while good entries in the same section still count.
    const Case cases[] = {
        {"none", "", default_preferences(), ""},
        {"every one, in any case",
         "[sound]\nmusic = 7\nEffects = 0\n[Display]\nfull_screen = no\nscale = 3\nlow_cpu = YES\n"
         "[colours]\npalette = Colour-Blind-Safe\n[computer]\nlevel = hard\n",
         all, ""},
        {"each mistake costs its own entry only",
         "[sound]\nmusic = 11\neffects = 0\nbass = 2\n[display]\nfull_screen = maybe\nscale = 0\n"
         "low_cpu = yes\n[colours]\npalette = pink\n[computer]\nlevel = off\n",
         [] {
             // Only "effects = 0" and "low_cpu = yes" are valid in that text, so these two are all
             // that may differ from the defaults.
             Preferences p = default_preferences();
             p.effects_volume = 0;
             p.low_cpu = true;
             return p;
         }(),
         "F: [sound] music: '11' is not from 0 to 10; it stays 5\n"
         "F: [sound] 'bass': unknown entry (music, effects); it is ignored\n"
         "F: [display] full_screen: 'maybe' is not no or yes; it stays yes\n"
         "F: [display] scale: '0' is not from 1 to 4; it stays 2\n"
         "F: [colours] palette: 'pink' is not usual or colour-blind-safe; it stays usual\n"
         "F: [computer] level: 'off' is not easy, normal or hard; it stays normal\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> problems;
        // The first argument is only the name that starts each problem, hence the "F: " in the
        // expected texts.
        const Config config = parse_config("F", c.text, problems);
        EXPECT_TRUE(config.preferences == c.preferences) << c.what;
        EXPECT_EQ(joined(problems), c.problems) << c.what;
    }
    // What --print-config prints reads back the same, with nothing to complain about.
    Config custom;
    custom.preferences = all;
    // One key is changed along with the preferences, so the round trip covers the bindings as well
    // and not just the default ones.
    custom.bindings.key[1][ACTION_UP] = KEY_Z;
    std::vector<std::string> problems;
    const Config back = parse_config("F", format_config(custom), problems);
    EXPECT_TRUE(back.preferences == all);
    EXPECT_EQ(back.bindings, custom.bindings);
    EXPECT_EQ(joined(problems), "");
}

// Each change lands on its entry's own line, or after the last entry of its section, or in a
// new section at the end; every other byte of the file stays where it was.
TEST(ConfigWriterTest, AChangeTouchesItsOwnLineAndNothingElse) {
    // A change is a section, an entry and its new value, in that order.
    const ConfigChange up_z = {"player2", "up", "Z"};
    const ConfigChange left_q = {"player2", "left", "Q"};
    const ConfigChange music_3 = {"sound", "music", "3"};
    struct Case {
        const char *what;
        std::string text;
        std::vector<ConfigChange> changes;
        std::string changed;
    };
    // Only what follows the equals sign is replaced: "  UP=W" becomes "  UP= Z", with indent and
    // spelling kept. A new section is set off by a blank line, after ending an unfinished last
    // line, but an empty file starts with the section directly. When a section name occurs twice,
    // the entry is looked for in both before a new line is added, so "left" changes under
    // [PLAYER2].
    const Case cases[] = {
        {"an entry in place, comments and odd lines kept",
         "# mine\n[player2]\n# keys\nweird line\nup = W\nleft = A\n",
         {up_z},
         "# mine\n[player2]\n# keys\nweird line\nup = Z\nleft = A\n"},
        {"the name as written", "[Player2]\n  UP=W\n", {up_z}, "[Player2]\n  UP= Z\n"},
        {"a new entry after the last of its section",
         "[player2]\nup = Z\n\n# player 1\n[player1]\n",
         {left_q},
         "[player2]\nup = Z\nleft = Q\n\n# player 1\n[player1]\n"},
        {"a section with no entry yet", "[sound]\n", {music_3}, "[sound]\nmusic = 3\n"},
        {"a new section at the end of a file with no last line end",
         "# only this",
         {music_3},
         "# only this\n\n[sound]\nmusic = 3\n"},
        {"an empty file", "", {music_3}, "[sound]\nmusic = 3\n"},
        {"lines end as the file's do",
         "[player2]\r\nup = W\r\n",
         {left_q, music_3},
         "[player2]\r\nup = W\r\nleft = Q\r\n\r\n[sound]\r\nmusic = 3\r\n"},
        {"the first of two lines for one entry, as the game reads it",
         "[player2]\nup = W\nup = X\n",
         {up_z},
         "[player2]\nup = Z\nup = X\n"},
        {"a second section of the same name",
         "[player2]\nup = W\n[sound]\n[PLAYER2]\nleft = A\n",
         {left_q},
         "[player2]\nup = W\n[sound]\n[PLAYER2]\nleft = Q\n"},
        {"the same entry of another section is left alone",
         "[player1]\nup = UP\n[player2]\n",
         {up_z},
         "[player1]\nup = UP\n[player2]\nup = Z\n"},
        {"an entry written with no value", "[player2]\nup\n", {up_z}, "[player2]\nup = Z\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(changed_config_text(c.text, c.changes), c.changed) << c.what;
}

class ConfigWriteTest : public ::testing::Test {
  protected:
    // The configured path is global and outlives the fixture, so it is reset for the tests that
    // follow.
    void TearDown() override { set_config_path(""); }
    TempFolder folder;
    // Members are initialised in the order they are declared, so this must stay below the folder
    // it is built from.
    const std::string path = folder.path + "/pellmarsh.cfg";
};

TEST_F(ConfigWriteTest, ANewFileAndItsFolderAreMadeAndTheUsersOwnLinesStay) {
    // Neither of the two inner folders exists yet, so the write has to make both.
    const std::string deeper = folder.path + "/config/pellmarsh/pellmarsh.cfg";
    set_config_path(deeper);
    ASSERT_TRUE(write_config_changes({{"player2", "up", "Z"}})) << config_write_problem();
    EXPECT_EQ(file_text(deeper), "[player2]\nup = Z\n");

    const std::string mine =
        "# my keys\n[player2]\n\n# on the left\nup = W\n[player1]\nblast = K\n";
    write_text(path, mine);
    // A mode narrower than new files usually get, so a rewritten file that failed to take over the
    // old mode would show below.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    set_config_path(path);
    // Two changes in one call: "up" is replaced on its own line, while "sound" has no section yet
    // and goes to the end of the file.
    ASSERT_TRUE(write_config_changes({{"player2", "up", "Z"}, {"sound", "music", "2"}}));
    EXPECT_EQ(file_text(path),
              "# my keys\n[player2]\n\n# on the left\nup = Z\n[player1]\nblast = K\n"
              "\n[sound]\nmusic = 2\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file keeps its permissions";
    // The folder "config" comes from the first half of the test. Any other name would be a
    // leftover of the write.
    EXPECT_EQ(names_in(folder.path), (std::vector<std::string>{"config", "pellmarsh.cfg"}));
    EXPECT_EQ(config_write_problem(), "");
}

// The player edits the file by hand while the game runs; the next change the menus write keeps
// what they wrote.
TEST_F(ConfigWriteTest, AFileEditedByHandMeanwhileKeepsTheEdit) {
    write_text(path, "[player2]\nup = W\n");
    set_config_path(path);
    ASSERT_TRUE(write_config_changes({{"player2", "up", "Z"}}));
    write_text(path, file_text(path) + "# added by hand\ndown = X\n");
    ASSERT_TRUE(write_config_changes({{"player2", "left", "Q"}}));
    // "left" follows "down = X", a line that only the edit on disk contains. A writer working from
    // the text of its first write would lose that line.
    EXPECT_EQ(file_text(path), "[player2]\nup = Z\n# added by hand\ndown = X\nleft = Q\n");
}

// A dotfile kept elsewhere and linked in place stays a link: the file it points at changes.
TEST_F(ConfigWriteTest, AFileReachedThroughALinkIsChangedWhereItLies) {
    const std::string target = folder.path + "/kept.cfg";
    write_text(target, "[sound]\nmusic = 1\n");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    set_config_path(path);
    ASSERT_TRUE(write_config_changes({{"sound", "music", "9"}}));
    struct stat st;
    // stat would follow the link and report the target, so only lstat can tell that the link is
    // still there.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(file_text(target), "[sound]\nmusic = 9\n");
}

// A file that cannot be written is named with why, and left exactly as it was.
TEST_F(ConfigWriteTest, AFileThatCannotBeWrittenIsNamedAndLeftWhole) {
    const std::string before = "# hands off\n[sound]\nmusic = 1\n";
    write_text(path, before);
    set_config_path(path);

    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(write_config_changes({{"sound", "music", "9"}}));
    EXPECT_EQ(config_write_problem(), path + ": cannot write: it is read-only");
    EXPECT_EQ(file_text(path), before);
    // Writable again, so that the next refusal comes from the size limit and not from the
    // permissions.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);

    // The disk fills before the new file is whole.
    bool limited;
    // Both results are declared outside the block because they are checked after the limit has
    // gone out of scope.
    bool written;
    {
        // The old text is 30 bytes and the changed one just as long, so a limit of 15 stops the
        // write halfway.
        FileSizeLimit full(before.size() / 2);
        limited = full.in_force;
        written = write_config_changes({{"sound", "music", "9"}});
    }
    // Without a limit the write would simply succeed and the checks below would mean nothing, so
    // the test stops here.
    ASSERT_TRUE(limited) << "no limit on the size of files could be set";
    EXPECT_FALSE(written);
    // EFBIG is the error the system gives for writing past the file size limit, so it stands in
    // for a full disk.
    EXPECT_EQ(config_write_problem(), path + ": cannot write: " + std::strerror(EFBIG));
    EXPECT_EQ(file_text(path), before);
    EXPECT_EQ(names_in(folder.path), std::vector<std::string>{"pellmarsh.cfg"})
        << "no half-written file is left beside it";

    // One the game could not read is not one to write over.
    write_text(path, "[sound]\n" + std::string(70 * 1024, '#'));
    // The file is 8 + 71680 = 71688 bytes, over the 65536 named in the message.
    EXPECT_FALSE(write_config_changes({{"sound", "music", "9"}}));
    EXPECT_EQ(config_write_problem(), path + ": cannot write: larger than 65536 bytes");

    set_config_path("");
    EXPECT_FALSE(write_config_changes({{"sound", "music", "9"}}));
    EXPECT_EQ(config_write_problem(), "no home folder to keep the settings in");

    // A success clears the last problem.
    set_config_path(path);
    // The oversized file still lies at this path, so it has to be replaced before a write can
    // succeed.
    write_text(path, before);
    EXPECT_TRUE(write_config_changes({{"sound", "music", "9"}}));
    EXPECT_EQ(config_write_problem(), "");
}

// The file's display and low CPU are the run's unless the command line chose: then the command
// line's choice is this run's, and the file keeps its own.
TEST(SettingsTest, TheCommandLineWinsOverTheFileForItsRun) {
    Preferences windowed_at_3 = default_preferences();
    windowed_at_3.full_screen = false;
    windowed_at_3.window_scale = 3;
    Preferences low_cpu = default_preferences();
    low_cpu.low_cpu = true;
    struct Case {
        std::vector<const char *> args;
        Preferences file;
        bool windowed;
        int scale;
        bool low_cpu;
    };
    // A display option sets aside the file's window and scale together: "--window" against a file
    // with scale 3 gives scale 2, not 3. "--scale=4" alone also means a window. Low CPU is a
    // separate choice, taken from either the file or the command line.
    const Case cases[] = {
        {{}, default_preferences(), false, 2, false},
        {{}, windowed_at_3, true, 3, false},
        {{"--fullscreen"}, windowed_at_3, false, 2, false},
        {{"--window"}, windowed_at_3, true, 2, false},
        {{"--scale=4"}, windowed_at_3, true, 4, false},
        {{}, low_cpu, false, 2, true},
        {{"--low-cpu"}, default_preferences(), false, 2, true},
    };
    for (const Case &c : cases) {
        // The first argument is the program's name, as in main, so the options under test start at
        // index 1.
        std::vector<const char *> args = {"pellmarsh"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Options o = parse_options(static_cast<int>(args.size()), args.data());
        const Settings s = settings_with(o.settings, c.file);
        const std::string what = args.size() > 1 ? args[1] : "no option";
        EXPECT_EQ(s.windowed, c.windowed) << what;
        EXPECT_EQ(s.scale, c.scale) << what;
        EXPECT_EQ(s.low_cpu, c.low_cpu) << what;
    }
}
