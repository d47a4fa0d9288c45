// Save as video, from the Replays menu: the video written a few frames a tick with its bar, into
// the videos folder under the match's time; Escape stops it with no file left; what stops it
// otherwise is named on the screen, and the game goes on.
#include "files_fixture.h"
#include "pad_fixture.h"
#include "support.h"

#include "match/replay_export.h"
#include "match/replay_files.h"
#include "screens/fit_text.h"
#include "screens/replays_menu.h"
#include "screens/save_video.h"
#include "shell/palette.h"
#include "video/video_writer.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <iterator>

namespace {

// 2027-01-02 20:31:07.412 UTC.
constexpr long long WHEN = 1798921867412LL;
// The bar's inside, which fills from the left: 196 pixels on row 75.
constexpr int BAR_LEFT = 62;
constexpr int BAR_INSIDE = 196;
constexpr int BAR_ROW = 75;

// Each test gets a home folder of its own, so the videos folder lies inside a temporary one, and a
// real replay whose video takes many ticks to write. A test drives save_video_screen by hand
// through enter, update and draw, and reads the progress back from the video_ functions.
class SaveVideoTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        setenv("HOME", home.path.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        set_video_module_folder(PELLMARSH_VIDEO_MODULE_DIR);
        std::string error;
        // The shortest of the committed replays: a match left with Escape.
        ASSERT_TRUE(read_replay_file(PELLMARSH_TEST_DATA "/replays/left_with_escape.replay",
                                     kept.replay, error))
            << error;
        // The file fills only kept.replay. The rest is set by hand, and unix_ms decides the name
        // video_file_name(WHEN) that the tests expect.
        kept.readable = true;
        kept.unix_ms = WHEN;
        // kept is a member and not a local of SetUp, so the address handed over here stays valid
        // until after TearDown.
        set_replay_to_save(&kept);
    }
    void TearDown() override {
        // A test that fails an ASSERT can leave a video half-written, so it is dropped first,
        // while kept and the temporary home still exist.
        drop_unwritten_video();
        set_video_module_folder("");
        GameTest::TearDown();
    }
    // Ticks until the writing is over, as many as it takes.
    void write_to_the_end() {
        // The bound keeps a writer that never finishes from hanging the run; the caller's check of
        // video_saving() then fails instead.
        for (int tick = 0; tick < 100000 && video_saving() == VideoSaving::Writing; ++tick)
            save_video_screen.update();
    }
    bool shows_line(const std::string &text, int y, int colour = col_white) {
        return shows_centred_text(text.c_str(), FIELD_W / 2, y, colour, -1);
    }
    SavedEnvironment saved{{"HOME", "XDG_CONFIG_HOME"}};
    TempFolder home;
    // Built from home.path, and members are initialised in the order they are declared, so home
    // has to stay above it.
    const std::string videos = home.path + "/Videos";
    KeptReplay kept;
};

TEST_F(SaveVideoTest, WritesAFewFramesATickWithItsBarThenShowsThePath) {
    save_video_screen.enter();
    ASSERT_EQ(video_saving(), VideoSaving::Writing);
    EXPECT_EQ(video_frames_total(), export_frames(kept.replay));
    const std::string name = video_file_name(WHEN);
    EXPECT_EQ(video_path(), videos + "/" + name);
    struct stat st;
    ASSERT_EQ(stat(videos.c_str(), &st), 0) << "the missing videos folder is made";
    // The mode expected is 0755 less the bits the process masks: 0755 under a umask of 022, 0700
    // under 077. umask can only be read by setting it, so the lambda sets 0 and puts the old mask
    // back at once.
    EXPECT_EQ(
        st.st_mode & 0777, 0755u & ~[] {
            const mode_t mask = umask(0);
            umask(mask);
            return mask;
        }());

    // Escape and Space held as it opens, from the choice before, wait to be let go.
    run_key_ticks(save_video_screen.update, "ES");
    const int first = video_frames_written();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, video_frames_total() / 4) << "a few frames a tick";
    EXPECT_FALSE(save_video_screen.is_done());
    // These ticks hold no key, so both keys are let go here and a later press of Space counts as a
    // new one.
    run_key_ticks(save_video_screen.update, "- - -");
    EXPECT_GT(video_frames_written(), first);
    save_video_screen.draw();
    EXPECT_TRUE(shows_centred_text("Save as video", FIELD_W / 2, 20, col_white, -1));
    EXPECT_TRUE(shows_line(replay_line(kept), 36, col_note_text));
    // Multiplied before it is divided, since written / total alone is 0 until the last frame. It
    // rounds down: 30 frames of 120 fill 196 * 30 / 120 = 49 pixels, and the line below the bar
    // says 25%.
    const int filled = BAR_INSIDE * video_frames_written() / video_frames_total();
    // Both ends are included, columns 62 to 257. On this one row the count of pixels that are not
    // black is the length of the filled part.
    EXPECT_EQ(pixels_other_than(BAR_LEFT, BAR_ROW, BAR_LEFT + BAR_INSIDE - 1, BAR_ROW, col_black),
              filled);
    EXPECT_TRUE(shows_line("writing the video: " +
                               std::to_string(100 * video_frames_written() / video_frames_total()) +
                               "%",
                           96));
    EXPECT_TRUE(shows_line("Esc: stop, and keep no file", 216, col_note_text));

    write_to_the_end();
    ASSERT_EQ(video_saving(), VideoSaving::Written);
    EXPECT_EQ(video_frames_written(), video_frames_total());
    // The whole list is compared, so a working file left beside the finished video fails too.
    EXPECT_EQ(names_in(videos), std::vector<std::string>{name}) << "the whole file alone";
    EXPECT_GT(std::filesystem::file_size(video_path()), 10000u);
    save_video_screen.draw();
    EXPECT_EQ(pixels_other_than(BAR_LEFT, BAR_ROW, BAR_LEFT + BAR_INSIDE - 1, BAR_ROW, col_black),
              BAR_INSIDE);
    EXPECT_TRUE(shows_line("the video is saved as", 96));
    EXPECT_TRUE(shows_line(fitted_path(videos + "/", LINE_CHARS), 106));
    EXPECT_TRUE(shows_line(name, 116));
    EXPECT_TRUE(shows_line("Space or Esc: back", 216, col_note_text));
    EXPECT_FALSE(save_video_screen.is_done());
    // Space, let go while it wrote, goes back at its next press.
    clear_audio_log();
    run_key_ticks(save_video_screen.update, "S");
    EXPECT_TRUE(save_video_screen.is_done());
    EXPECT_EQ(audio_log(), std::vector<AudioEvent>{played_sound(SND_BLIP, 1000)});
}

// However it is stopped, nothing of the new video is left, and a video saved before under the
// same name stays whole.
TEST_F(SaveVideoTest, StoppedItLeavesNoFileAndAnOldVideoWhole) {
    // A button of 0 or more is a pad button, -1 is the Escape key and -2 calls
    // drop_unwritten_video() directly. In that last case no update follows, so the screen is not
    // done.
    const struct {
        const char *what;
        int button;
        bool done;
    } cases[] = {
        {"Escape", -1, true},
        {"a pad's second button", BUTTON_B, true},
        {"the window closed under it", -2, false},
    };
    plug_pad(0);
    for (const auto &c : cases) {
        std::filesystem::remove_all(videos);
        save_video_screen.enter();
        const std::string old = video_path();
        // Written after enter, which makes the folder this file needs. The unnamed stream closes
        // at the end of the statement, so the text is in the file before the next tick.
        std::ofstream(old) << "an old video";
        run_key_ticks(save_video_screen.update, "- -");
        ASSERT_EQ(video_saving(), VideoSaving::Writing) << c.what;
        // Two names while it writes: the new video goes under another name than its final one,
        // which the old video holds.
        EXPECT_EQ(names_in(videos).size(), 2u) << c.what << ": the old one and the new one";
        if (c.button == -1) {
            run_key_ticks(save_video_screen.update, "E");
        } else if (c.button >= 0) {
            hold(0, c.button);
            save_video_screen.update();
            hold(0, c.button, false);
        } else {
            drop_unwritten_video();
        }
        EXPECT_EQ(video_saving(), VideoSaving::Stopped) << c.what;
        EXPECT_EQ(save_video_screen.is_done(), c.done) << c.what;
        EXPECT_EQ(names_in(videos), std::vector<std::string>{video_file_name(WHEN)}) << c.what;
        std::ifstream in(old);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an old video") << c.what;
    }
}

TEST_F(SaveVideoTest, WhatStopsItIsNamedInALineOrTwoAndTheGameGoesOn) {
    // The 16 characters taken off are the 15 of "cannot save in " and the colon, so the whole line
    // fits in LINE_CHARS.
    const std::string place = "cannot save in " + fitted_path(videos, LINE_CHARS - 16) + ":";
    enum Trouble { FILE_IN_THE_WAY, FULL_DISK, NO_HOME };
    const struct {
        const char *what;
        Trouble trouble;
        std::string line1;
        std::string line2;
    } cases[] = {
        {"a file where the videos folder would be", FILE_IN_THE_WAY, place, "not a folder"},
        {"a full disk", FULL_DISK, place, "File too large"},
        {"no home", NO_HOME, "cannot save the video:", "no home folder to save the video in"},
    };
    for (const auto &c : cases) {
        std::filesystem::remove_all(videos);
        setenv("HOME", home.path.c_str(), 1);
        if (c.trouble == FILE_IN_THE_WAY)
            std::ofstream(videos) << "not a folder";
        if (c.trouble == NO_HOME)
            unsetenv("HOME");
        {
            // The limit ends with this block, before the screen is drawn and checked. An optional
            // lets one case alone set it.
            std::optional<FileSizeLimit> full;
            if (c.trouble == FULL_DISK) {
                ASSERT_TRUE(full.emplace(200000).in_force);
            }
            save_video_screen.enter();
            write_to_the_end();
        }
        EXPECT_EQ(video_saving(), VideoSaving::Failed) << c.what;
        save_video_screen.draw();
        EXPECT_TRUE(shows_line(c.line1, 70)) << c.what;
        EXPECT_TRUE(shows_line(c.line2, 80)) << c.what;
        EXPECT_TRUE(shows_line("Space or Esc: back", 216, col_note_text)) << c.what;
        // Only this case leaves a folder to list: in the first a plain file has its name, and in
        // the last it was removed above.
        if (c.trouble == FULL_DISK) {
            EXPECT_EQ(names_in(videos), std::vector<std::string>{}) << "nothing half-written";
        }
        // The empty tick lets go of the Escape that ended the case before, so this one is a new
        // press.
        run_key_ticks(save_video_screen.update, "- E");
        EXPECT_TRUE(save_video_screen.is_done()) << c.what;
    }
}

// A video is named by when its match ended, as the list shows it, to the second; a path is cut to
// the field's width name by name, the longest first.
TEST(SavedVideoTest, IsNamedByTheMatchsLocalTimeAndItsPathFitsTheField) {
    SavedEnvironment saved({"TZ"});
    // 2027-01-02 20:31:07.412 UTC.
    const long long when = 1798921867412LL;
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(video_file_name(when), "pellmarsh-2027-01-02_20-31-07.mp4");
    // EST5 is five hours behind UTC, so 20:31:07 becomes 15:31:07. tzset makes the C library take
    // up the changed TZ.
    setenv("TZ", "EST5", 1);
    tzset();
    EXPECT_EQ(video_file_name(when), "pellmarsh-2027-01-02_15-31-07.mp4");
    KeptReplay listed;
    listed.unix_ms = when;
    EXPECT_EQ(replay_line(listed).substr(0, 16), "2027-01-02 15:31") << "the list's own time";
    unsetenv("TZ");
    tzset();

    // The path of 43 characters loses 13 to fit 30. Names longer than three letters are cut to
    // three first, which takes 10; the last 3 come off the names nearest the end, so "folders",
    // "for" and "videos" end with two letters while "srv" keeps three. The slashes all stay.
    const struct {
        const char *path;
        size_t room;
        const char *fitted;
    } cases[] = {
        {"/home/ann/Videos/", 40, "/home/ann/Videos/"},
        {"/home/ann/Videos/", 17, "/home/ann/Videos/"},
        {"/home/ann/Videos/", 15, "/home/ann/Vide/"},
        {"/home/annabelle-marguerite/Videos", 24, "/home/annabelle-m/Videos"},
        {"/srv/a/very/deep/tree/of/folders/for/videos", 30, "/srv/a/ver/dee/tre/of/fo/fo/vi"},
        {"pellmarsh-2027-01-02_20-31-07.mp4", 40, "pellmarsh-2027-01-02_20-31-07.mp4"},
    };
    for (const auto &c : cases) {
        const std::string fitted = fitted_path(c.path, c.room);
        EXPECT_EQ(fitted, c.fitted) << c.path << " in " << c.room;
        EXPECT_LE(fitted.size(), c.room) << c.path;
    }
}

} // namespace
