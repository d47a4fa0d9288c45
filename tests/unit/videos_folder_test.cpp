// Where a video saved from the menus goes: the videos folder the desktop's user folders name, as
// their file says it by its rules, or ~/Videos.
#include "files_fixture.h"

#include "shell/xdg.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(VideosFolderTest, IsTheOneTheUserFoldersFileNamesElseVideosInTheHome) {
    SavedEnvironment saved({"HOME", "XDG_CONFIG_HOME"});
    struct Case {
        const char *what;
        // "set" for XDG_CONFIG_HOME at a folder of the test's own (where the file then is),
        // nullptr for unset (the file under ~/.config), anything else as it stands.
        const char *config_home;
        // The file's text; nullptr for no file.
        const char *file;
        // "~" for the home.
        const char *folder;
    };
    const Case cases[] = {
        {"the file, where XDG_CONFIG_HOME says", "set", "XDG_VIDEOS_DIR=\"$HOME/Films\"\n",
         "~/Films"},
        {"the file in ~/.config", nullptr, "XDG_VIDEOS_DIR=\"$HOME/Films\"\n", "~/Films"},
        {"no file", nullptr, nullptr, "~/Videos"},
        {"no file where XDG_CONFIG_HOME says", "set", nullptr, "~/Videos"},
        {"a relative XDG_CONFIG_HOME is passed over", "conf", "XDG_VIDEOS_DIR=\"/srv/clips\"\n",
         "/srv/clips"},
        {"a folder outside the home", nullptr, "XDG_VIDEOS_DIR=\"/srv/clips/\"\n", "/srv/clips"},
        {"a file that names the other folders only", nullptr,
         "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Music\"\n", "~/Videos"},
        {"the home itself: the player turned the folder off", nullptr,
         "XDG_VIDEOS_DIR=\"$HOME/\"\n", "~"},
        {"comments and blanks", nullptr,
         "# XDG_VIDEOS_DIR=\"$HOME/Old\"\n\n  XDG_VIDEOS_DIR=\"$HOME/New\"\n", "~/New"},
        {"the last entry stands", nullptr,
         "XDG_VIDEOS_DIR=\"$HOME/First\"\nXDG_VIDEOS_DIR=\"$HOME/Last\"\n", "~/Last"},
        {"escaped characters", nullptr, "XDG_VIDEOS_DIR=\"$HOME/My \\\"clips\\\" \\$1\"\n",
         "~/My \"clips\" $1"},
        {"forms the rules do not allow", nullptr,
         "XDG_VIDEOS_DIR=$HOME/Bare\nXDG_VIDEOS_DIR=\"Films\"\nXDG_VIDEOS_DIR=\"$HOMES/x\"\n"
         "XDG_VIDEOS_DIR=\"$HOME/Open\n",
         "~/Videos"},
    };
    for (const Case &c : cases) {
        TempFolder home;
        TempFolder config;
        setenv("HOME", home.path.c_str(), 1);
        std::string at = home.path + "/.config";
        if (!c.config_home) {
            unsetenv("XDG_CONFIG_HOME");
        } else if (std::string(c.config_home) == "set") {
            setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
            at = config.path;
            // Never read while XDG_CONFIG_HOME names another folder.
            std::filesystem::create_directories(home.path + "/.config");
            std::ofstream(home.path + "/.config/user-dirs.dirs") << "XDG_VIDEOS_DIR=\"/decoy\"\n";
        } else {
            setenv("XDG_CONFIG_HOME", c.config_home, 1);
        }
        if (c.file) {
            std::filesystem::create_directories(at);
            std::ofstream(at + "/user-dirs.dirs") << c.file;
        }
        std::string expected = c.folder;
        if (expected[0] == '~')
            expected = home.path + expected.substr(1);
        EXPECT_EQ(user_videos_folder(), expected) << c.what;
    }
    unsetenv("HOME");
    EXPECT_EQ(user_videos_folder(), "") << "no home";
}

// A videos folder is made as a file manager makes one, and what stands in its way is named.
TEST(VideosFolderTest, IsMadeWithTheFoldersAboveItUnlessAFileStandsThere) {
    TempFolder home;
    std::string error;
    const mode_t mask = umask(022);
    EXPECT_TRUE(make_folders(home.path + "/a/Videos", error, 0755)) << error;
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat((home.path + "/a/Videos").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    std::ofstream(home.path + "/file") << "not a folder";
    EXPECT_FALSE(make_folders(home.path + "/file/Videos", error, 0755));
    EXPECT_EQ(error, home.path + "/file/Videos: Not a directory");
    EXPECT_FALSE(make_folders(home.path + "/file", error, 0755));
    EXPECT_EQ(error, home.path + "/file: not a folder");
}

} // namespace
