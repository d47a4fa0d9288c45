// The screens the title menu leads to: each one's keys and what they come to, what is written to
// the configuration file, and what the lists show.
#include "files_fixture.h"
#include "pad_fixture.h"
#include "support.h"

#include "screens/colours_menu.h"
#include "screens/computer_menu.h"
#include "screens/display_menu.h"
#include "screens/entry_list.h"
#include "screens/options_menu.h"
#include "screens/player_controls.h"
#include "screens/replay_actions.h"
#include "screens/replays_menu.h"
#include "screens/sound_menu.h"
#include "shell/config_file.h"
#include "shell/controls.h"
#include "shell/display.h"
#include "shell/in_effect.h"
#include "shell/palette.h"
#include "shell/screen.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Moving the highlight and stepping the effects volume both leave this same event in the log.
const AudioEvent sel = played_sound(SND_SELECT, 1000);
const AudioEvent blip = played_sound(SND_BLIP, 1000);

// Every screen here writes to a configuration file of the test's own.
class MenuScreenTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        set_config_path(path);
    }
    // Runs before the members are destroyed, so the path is taken back while the folder object
    // still exists.
    void TearDown() override {
        set_config_path("");
        GameTest::TearDown();
    }
    // The whole file, byte for byte. A file that does not exist reads as an empty string, which is
    // how the tests check that nothing was written.
    std::string file() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Must stay above path: members are initialised in the order they are declared, and path is
    // built from this one.
    TempFolder folder;
    const std::string path = folder.path + "/pellmarsh.cfg";
};

// The row is counted from the top of what is on the screen, not from the start of the list, so in
// a scrolled list entry 3 can be at row 0.
bool shows_entry(const char *text, int row, int x = ENTRY_X) {
    return shows_text(text, x, FIRST_ENTRY_Y + ENTRY_SPACING * row, col_white, -1);
}
// The highlighted line is drawn in capitals, dim on white, so callers pass the text already in
// capitals.
bool shows_highlight(const char *text, int row, int x = ENTRY_X) {
    return shows_text(text, x, FIRST_ENTRY_Y + ENTRY_SPACING * row,
                      makecol(GREY_DIM, GREY_DIM, GREY_DIM), col_white);
}

} // namespace

// A list longer than its rows keeps the highlight in sight, round the ends too; an empty one
// has nowhere to move and says nothing of moving.
TEST_F(GameTest, AListLongerThanItsRowsScrollsWithTheHighlight) {
    struct Case {
        const char *keys;
        int cursor;
        int top;
    };
    // In these scripts a dash is a tick with no key down, and letters together are keys held at
    // once. With 20 entries in 4 rows, up from 0 goes round to 19 and the top to 16. Going on up
    // to 17 leaves the top alone, as rows 16 to 19 still show it, and 15 pulls the top to 15.
    const Case cases[] = {
        {"- D*1", 1, 0},         {"- D - D - D", 3, 0},           {"- U", 19, 16},
        {"- U - U - U", 17, 16}, {"- U - U - U - U - U", 15, 15},
    };
    for (const Case &c : cases) {
        EntryList list;
        enter_list(list, 20, 0);
        list.rows = 4;
        // The lambda given to run_key_ticks captures nothing, so it reaches the list through a
        // static. A static is initialised only once, hence the separate assignment on every pass.
        static EntryList *shown;
        shown = &list;
        run_key_ticks([] { read_list(*shown); }, c.keys);
        EXPECT_EQ(list.cursor, c.cursor) << c.keys;
        EXPECT_EQ(list.top, c.top) << c.keys;
    }
    EntryList empty;
    enter_list(empty, 0, 0);
    // Emptied here so that the sounds of the longer lists above do not count against the empty
    // one.
    clear_audio_log();
    static EntryList *none;
    none = &empty;
    run_key_ticks([] { read_list(*none); }, "- D - U");
    EXPECT_EQ(empty.cursor, 0);
    EXPECT_TRUE(audio_log().empty());
}

TEST_F(MenuScreenTest, ComputerChoosesALevelAndRemembersIt) {
    struct Case {
        const char *what;
        const char *keys;
        ComputerLevel chosen;
        std::string written;
    };
    // The highlight starts on Normal, the middle of three. One up is Easy and one down is Hard,
    // and a second down goes round from Hard to Easy.
    const Case cases[] = {
        {"Normal, where the highlight starts", "- S", ComputerLevel::Normal,
         "[computer]\nlevel = normal\n"},
        {"Hard", "- D - S", ComputerLevel::Hard, "[computer]\nlevel = hard\n"},
        {"Easy", "- U - S", ComputerLevel::Easy, "[computer]\nlevel = easy\n"},
        {"round from Hard to Easy", "- D - D - S", ComputerLevel::Easy,
         "[computer]\nlevel = easy\n"},
        {"Escape goes back", "- E", ComputerLevel::Off, ""},
        {"Escape with a choice goes back", "- ES", ComputerLevel::Off, ""},
        {"keys held as it opens wait", "S*3 E*3", ComputerLevel::Off, ""},
    };
    for (const Case &c : cases) {
        // Each case must find no file, or what an earlier case wrote would pass for its own.
        std::remove(path.c_str());
        // The level chosen by the case before would move the starting highlight. This call writes
        // nothing to the file, as the Escape cases expect none afterwards.
        remember_computer_level(ComputerLevel::Normal);
        computer_menu_screen.enter();
        run_key_ticks(computer_menu_screen.update, c.keys);
        EXPECT_EQ(computer_menu_choice, c.chosen) << c.what;
        // The keys held from the start are the one case that must leave the screen open; a choice
        // or an Escape closes it.
        EXPECT_EQ(computer_menu_screen.is_done(), std::string(c.keys) != "S*3 E*3") << c.what;
        EXPECT_EQ(file(), c.written) << c.what;
    }
    // The highlight starts on the level last chosen.
    remember_computer_level(ComputerLevel::Normal);
    computer_menu_screen.enter();
    // Chooses Hard so that the next enter has something other than the starting level to put the
    // highlight on.
    run_key_ticks(computer_menu_screen.update, "- D - S");
    computer_menu_screen.enter();
    computer_menu_screen.draw();
    EXPECT_TRUE(shows_entry("Easy", 0));
    EXPECT_TRUE(shows_entry("Normal", 1));
    EXPECT_TRUE(shows_highlight("HARD", 2));
}

// A file that cannot be written is named on the screen, and the level is played all the same.
TEST_F(MenuScreenTest, ALevelTheFileCannotTakeIsPlayedAndTheFileNamed) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before it is made read-only.
    std::ofstream(path) << "# mine\n";
    chmod(path.c_str(), 0444);
    computer_menu_screen.enter();
    run_key_ticks(computer_menu_screen.update, "- D - S");
    EXPECT_EQ(computer_menu_choice, ComputerLevel::Hard);
    EXPECT_EQ(preferences_in_effect().computer, ComputerLevel::Hard);
    computer_menu_screen.draw();
    const std::string said = path + ": cannot write: it is read-only";
    // The path of the temporary folder has no fixed length and the message may take several lines,
    // so only the first is looked for.
    EXPECT_TRUE(shows_centred_text(wrapped(said)[0].c_str(), FIELD_W / 2, 200, col_white, -1));
}

TEST(ReplayLineTest, SaysWhenTheScoresAndWhoPlayedInTheFieldsWidth) {
    const char *tz = std::getenv("TZ");
    // Copied because the pointer from getenv need not survive the setenv below. The pointer itself
    // still tells an unset TZ from an empty one at the end.
    const std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // 2027-01-02 20:31:07.412 UTC.
    const long long when = 1798921867412LL;
    struct Case {
        const char *what;
        KeptReplay listing;
        const char *line;
    };
    auto listing = [](int s1, int s2, ComputerLevel p1, ComputerLevel p2) {
        KeptReplay k;
        k.unix_ms = 1798921867412LL;
        k.readable = true;
        k.replay.final_score[0] = s1;
        k.replay.final_score[1] = s2;
        k.replay.played_by[0] = p1;
        k.replay.played_by[1] = p2;
        return k;
    };
    KeptReplay unreadable;
    unreadable.unix_ms = when;
    unreadable.error = "the replay is cut short, in its controls";
    const ComputerLevel person = ComputerLevel::Off;
    // The scores take five places, so 12:7 is followed by two spaces and 20:20 by one. The longest
    // line here, normal v normal at 20:20, is 16 + 1 + 5 + 1 + 15 = 38 characters, exactly the
    // limit checked below.
    const Case cases[] = {
        {"two people", listing(12, 7, person, person), "2027-01-02 20:31 12:7  p1 v p2"},
        {"against the computer", listing(3, 20, person, ComputerLevel::Hard),
         "2027-01-02 20:31 3:20  p1 v hard"},
        {"the computer on both sides",
         listing(20, 20, ComputerLevel::Normal, ComputerLevel::Normal),
         "2027-01-02 20:31 20:20 normal v normal"},
        {"a file that cannot be read", unreadable, "2027-01-02 20:31 the replay is cut..."},
    };
    for (const Case &c : cases) {
        const std::string line = replay_line(c.listing);
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_LE(line.size(), 38u) << c.what;
    }
    // Puts the zone back for the tests after this one, and removes TZ if it was not set before.
    // The checks above are EXPECT, not ASSERT, so a failure still gets here.
    tz ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();
}

// The newest first at the top, scrolled to keep the highlight in sight; a file that cannot be
// read is there to be seen, not watched.
TEST_F(GameTest, ReplaysChoosesAMatchToWatch) {
    std::vector<KeptReplay> listings(14);
    for (size_t i = 0; i < listings.size(); ++i) {
        // Each match is a minute older than the one before it, so the list is already in the order
        // the screen shows.
        listings[i].unix_ms = 1798921867412LL - 60000LL * static_cast<long long>(i);
        // Only the second is unreadable. All of them carry an error text, so it must be this flag
        // that decides whether one can be chosen.
        listings[i].readable = i != 1;
        listings[i].error = "damaged";
    }
    set_kept_replays(listings);
    struct Case {
        const char *what;
        const char *keys;
        int chosen;
        bool done;
    };
    // A choice of -1 comes from Escape and from an unreadable file alike; it is done that tells
    // them apart, as the unreadable one leaves the screen open.
    const Case cases[] = {
        {"the newest", "- S", 0, true},
        {"the third", "- D - D - S", 2, true},
        {"one that cannot be read", "- D - S", -1, false},
        {"round to the oldest", "- U - S", 13, true},
        {"Escape goes back", "- E", -1, true},
    };
    for (const Case &c : cases) {
        // The starting line is kept outside the screen and read on entering, so it is set again
        // for each case.
        replays_menu_start = 0;
        replays_menu_screen.enter();
        run_key_ticks(replays_menu_screen.update, c.keys);
        EXPECT_EQ(replays_menu_choice, c.chosen) << c.what;
        EXPECT_EQ(replays_menu_screen.is_done(), c.done) << c.what;
    }
    // Back from watching the oldest, its line is still highlighted, at the foot of the rows.
    replays_menu_start = 13;
    replays_menu_screen.enter();
    replays_menu_screen.draw();
    EXPECT_TRUE(shows_centred_text("Replays", FIELD_W / 2, 20, col_white, -1));
    // With eleven rows, entry 13 at row 10 puts entry 13 - 10 = 3 at the top, which the next check
    // looks for.
    EXPECT_TRUE(shows_highlight(capitals(replay_line(listings[13])).c_str(), 10, 8));
    EXPECT_TRUE(shows_entry(replay_line(listings[3]).c_str(), 0, 8));
    EXPECT_TRUE(
        shows_centred_text("14 of 14, newest first", FIELD_W / 2, 216, makecol(160, 160, 160), -1));

    // With nothing kept, neither moving nor choosing may reach for an entry, and the screen stays
    // open with a line in place of the list.
    set_kept_replays({});
    replays_menu_screen.enter();
    run_key_ticks(replays_menu_screen.update, "- D - S");
    EXPECT_FALSE(replays_menu_screen.is_done()) << "nothing to choose";
    replays_menu_screen.draw();
    EXPECT_TRUE(shows_entry("no matches kept yet", 0));
}

// A replay chosen from the list is watched or saved as a video, by keys or by pad; the screen
// says where a video would go before it is chosen.
TEST_F(GameTest, AReplayIsWatchedOrSavedAsAVideo) {
    // A button of -1 means the keys alone decide. REPLAY_ACTION_COUNT, one past the last action,
    // stands for nothing chosen.
    const struct {
        const char *what;
        const char *keys;
        int button;
        ReplayAction chosen;
        bool done;
    } cases[] = {
        {"Watch, where the highlight starts", "- S", -1, REPLAY_WATCH, true},
        {"Save as video", "- D - S", -1, REPLAY_SAVE_VIDEO, true},
        {"round from Watch", "- U - S", -1, REPLAY_SAVE_VIDEO, true},
        {"round from Save as video", "- D - D - S", -1, REPLAY_WATCH, true},
        {"Escape goes back", "- E", -1, REPLAY_ACTION_COUNT, true},
        {"Escape with a choice goes back", "- ES", -1, REPLAY_ACTION_COUNT, true},
        {"keys held as it opens wait", "S*3 E*3", -1, REPLAY_ACTION_COUNT, false},
        {"a pad's first button chooses", "- D -", BUTTON_A, REPLAY_SAVE_VIDEO, true},
        {"a pad's second button goes back", "- D -", BUTTON_B, REPLAY_ACTION_COUNT, true},
    };
    plug_pad(0);
    for (const auto &c : cases) {
        // Entering the screen keeps the highlight where it was, so without this a case would start
        // from where the one before it ended.
        replay_actions_list.cursor = REPLAY_WATCH;
        replay_actions_screen.enter();
        run_key_ticks(replay_actions_screen.update, c.keys);
        // The scripts of the pad cases end on a tick with no key down, so the button alone makes
        // the choice. It is let go afterwards, or the next case would start with it held.
        if (c.button >= 0) {
            hold(0, c.button);
            replay_actions_screen.update();
            hold(0, c.button, false);
        }
        EXPECT_EQ(replay_actions_choice, c.chosen) << c.what;
        EXPECT_EQ(replay_actions_screen.is_done(), c.done) << c.what;
    }

    // Must come before the environment is changed below. With HOME in a temporary folder and
    // XDG_CONFIG_HOME unset, the video folder does not depend on who runs the test.
    SavedEnvironment saved({"HOME", "XDG_CONFIG_HOME"});
    TempFolder home;
    setenv("HOME", home.path.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    set_replay_actions_line("2027-01-02 20:31 12:7  p1 v hard");
    replay_actions_list.cursor = REPLAY_WATCH;
    replay_actions_screen.enter();
    replay_actions_screen.draw();
    EXPECT_TRUE(shows_centred_text("Replay", FIELD_W / 2, 20, col_white, -1));
    EXPECT_TRUE(
        shows_centred_text("2027-01-02 20:31 12:7  p1 v hard", FIELD_W / 2, 36, col_note_text, -1));
    EXPECT_TRUE(shows_highlight("WATCH", 0));
    EXPECT_TRUE(shows_entry("Save as video", 1));
    const std::string where = "into " + home.path + "/Videos";
    // The folder is shown only while Save as video is highlighted, so it must be absent here and
    // present after the move down.
    EXPECT_FALSE(shows_centred_text(where.c_str(), FIELD_W / 2, 92, col_note_text, -1));
    run_key_ticks(replay_actions_screen.update, "- D");
    replay_actions_screen.draw();
    EXPECT_TRUE(shows_highlight("SAVE AS VIDEO", 1));
    EXPECT_TRUE(shows_centred_text(where.c_str(), FIELD_W / 2, 92, col_note_text, -1));
    // Back from saving, the highlight is where it was.
    run_key_ticks(replay_actions_screen.update, "- S");
    replay_actions_screen.enter();
    EXPECT_EQ(replay_actions_list.cursor, REPLAY_SAVE_VIDEO);
}

TEST_F(GameTest, OptionsLeadsToItsFourScreensAndShowsTheFilesProblems) {
    // OPTIONS_COUNT stands for leaving without a choice. Up from the first entry goes round to the
    // fourth, Colours.
    const struct {
        const char *keys;
        OptionsEntry chosen;
    } cases[] = {{"- S", OPTIONS_CONTROLS},
                 {"- D - S", OPTIONS_SOUND},
                 {"- D - D - S", OPTIONS_DISPLAY},
                 {"- U - S", OPTIONS_COLOURS},
                 {"- E", OPTIONS_COUNT}};
    for (const auto &c : cases) {
        options_menu_list.cursor = 0;
        options_menu_screen.enter();
        run_key_ticks(options_menu_screen.update, c.keys);
        EXPECT_EQ(options_menu_choice, c.chosen) << c.keys;
        EXPECT_TRUE(options_menu_screen.is_done()) << c.keys;
    }
    EXPECT_EQ(problem_notes("/h/p.cfg", {}), std::vector<std::string>{});
    // The heading names the file once, so its path is taken off the front of each problem. With no
    // problems there is no heading either.
    EXPECT_EQ(problem_notes("/h/p.cfg", {"/h/p.cfg: [sound] music: '11' is not from 0 to 10; it "
                                         "stays 5",
                                         "/h/p.cfg: 2 more problems not shown"}),
              (std::vector<std::string>{
                  "problems in /h/p.cfg:", "[sound] music: '11' is not from 0 to 10; it stays 5",
                  "2 more problems not shown"}));
}

// Each action waits for the next key, or for blast and let go a button of the player's pad, and
// takes it at once in the game and in the file; what cannot be taken is refused with a line.
TEST_F(MenuScreenTest, AnActionTakesTheNextKeyOrButton) {
    // The refusals are worked out from the bindings passed in, so these checks leave the game's
    // own alone. Players and buttons count from 0 in the code and from 1 in the text: button 1 of
    // player 0 is "button 2" of "player 1".
    const Bindings d = default_bindings();
    EXPECT_EQ(key_refusal(d, 1, ACTION_UP, KEY_Z), "");
    EXPECT_EQ(key_refusal(d, 1, ACTION_UP, KEY_W), "") << "the key it has";
    EXPECT_EQ(key_refusal(d, 0, ACTION_UP, KEY_W), "W is player 2's up");
    EXPECT_EQ(key_refusal(d, 1, ACTION_UP, KEY_S), "S is player 2's down");
    EXPECT_EQ(key_refusal(d, 0, ACTION_BLAST, KEY_F11),
              "F11 cannot be bound: it switches between full screen and a window");
    EXPECT_EQ(button_refusal(d, 0, ACTION_BLAST, 1), "button 2 is player 1's let go");
    EXPECT_EQ(button_refusal(d, 0, ACTION_BLAST, 4), "");
    // Going back to player 2's defaults is refused only if player 1 now holds one of them. K is
    // none of those, while U is player 2's default blast.
    Bindings taken = d;
    taken.key[0][ACTION_BLAST] = KEY_K;
    taken.key[1][ACTION_UP] = KEY_Z;
    EXPECT_EQ(defaults_refusal(taken, 1), "");
    taken.key[0][ACTION_BLAST] = KEY_U;
    EXPECT_EQ(defaults_refusal(taken, 1), "U is player 1's blast: change that first");

    // A comment and an entry of the reader's own, which the first writes below must leave as they
    // are while adding their own lines.
    std::ofstream(path) << "# my keys\n[player2]\nleft = Q\n";
    player_controls_player = 1;
    player_controls_screen.enter();
    run_key_ticks(player_controls_screen.update, "- S");
    EXPECT_EQ(player_controls_waiting, ACTION_UP);
    run_key_ticks(player_controls_screen.update, "S*3");
    EXPECT_EQ(player_controls_waiting, ACTION_UP) << "the Space that chose must be let go";
    // A refused key leaves the action waiting, so another can be tried without choosing the action
    // again.
    press(KEY_UP);
    player_controls_screen.update();
    EXPECT_EQ(player_controls_waiting, ACTION_UP) << "player 1's up is refused";
    player_controls_screen.draw();
    EXPECT_TRUE(shows_centred_text("UP is player 1's up", FIELD_W / 2, 160, col_white, -1));
    release(KEY_UP);
    press(KEY_Z);
    player_controls_screen.update();
    release(KEY_Z);
    EXPECT_EQ(player_controls_waiting, -1);
    EXPECT_EQ(current_bindings().key[1][ACTION_UP], KEY_Z);
    EXPECT_EQ(file(), "# my keys\n[player2]\nleft = Q\nup = Z\n");

    // Escape cancels, and does not go back with the same press.
    run_key_ticks(player_controls_screen.update, "- S - E E");
    EXPECT_EQ(player_controls_waiting, -1);
    // The second E of the script is the same press still held. Going back takes a release and a
    // new press, as the next script has.
    EXPECT_FALSE(player_controls_screen.is_done());
    run_key_ticks(player_controls_screen.update, "- E");
    EXPECT_TRUE(player_controls_screen.is_done());

    // Let go, on the pad: its fifth button.
    plug_pad(1);
    player_controls_screen.enter();
    // From the first entry, up goes round to Defaults and up again to let go. The last dash
    // releases Space before the pad is tried.
    run_key_ticks(player_controls_screen.update, "- U - U - S -");
    ASSERT_EQ(player_controls_waiting, ACTION_DROP);
    // Index 4 is the fifth button: the bindings hold 4 and the file says 5.
    hold(1, 4);
    player_controls_screen.update();
    hold(1, 4, false);
    EXPECT_EQ(current_bindings().pad_drop[1], 4);
    EXPECT_EQ(file(), "# my keys\n[player2]\nleft = Q\nup = Z\npad_drop = 5\n");

    // Defaults: the player's every entry written as the default.
    player_controls_screen.enter();
    run_key_ticks(player_controls_screen.update, "- U - S");
    EXPECT_EQ(current_bindings(), default_bindings());
    // Entries already in the file change in place and keep their order, so left, up and pad_drop
    // stay first, and those it lacked follow. The comment stays too.
    EXPECT_EQ(file(), "# my keys\n[player2]\nleft = A\nup = W\npad_drop = 2\ndown = S\nright = "
                      "D\nblast = U\ndrop = Y\npad = 2\npad_blast = 1\npad_leave = start\n");
}

TEST_F(MenuScreenTest, SoundStepsEachVolumeAndItIsHeardAtOnce) {
    sound_menu_list.cursor = 0;
    sound_menu_screen.enter();
    clear_audio_log();
    // The second R is the first one still held and adds no step, so the volume goes from 5 to 6 to
    // 7 and not to 8.
    run_key_ticks(sound_menu_screen.update, "- R R - R");
    EXPECT_EQ(music_volume(), 7);
    // Music steps make no sound of their own, as the music itself tells the new level. The
    // effects, below, answer each step with the select sound.
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{{AudioCall::MusicVolume, 6, 0},
                                                    {AudioCall::MusicVolume, 7, 0}}));
    clear_audio_log();
    run_key_ticks(sound_menu_screen.update, "- D - L - L");
    EXPECT_EQ(effects_volume(), 3);
    EXPECT_EQ(audio_log(), (std::vector<AudioEvent>{sel, sel, sel})) << "a move, then each step";
    EXPECT_EQ(file(), "[sound]\nmusic = 7\neffects = 3\n");
    // Five steps down from 3: the last two find the volume at 0 already and leave it there.
    run_key_ticks(sound_menu_screen.update, "- L - L - L - L - L");
    EXPECT_EQ(effects_volume(), 0) << "0 at the least";
    sound_menu_screen.draw();
    EXPECT_TRUE(shows_entry("Music: 7", 0));
    EXPECT_TRUE(shows_highlight("EFFECTS: 0", 1));
    run_key_ticks(sound_menu_screen.update, "- E");
    EXPECT_TRUE(sound_menu_screen.is_done());
    EXPECT_EQ(music_player_volume(VOLUME_DEFAULT), 0.2f) << "the default is today's level";
    // The default is 5 of 10, and half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(sample_volume(VOLUME_DEFAULT), 128);
    EXPECT_EQ(sample_volume(0), 0);
    EXPECT_EQ(sample_volume(VOLUME_LEVELS), 255);
}

namespace {

// The modes asked for, oldest first. It is a global because the backend takes plain functions, so
// a test empties it before counting.
std::vector<DisplayMode> modes_set;

// Stands in for the real switch of display. The old bitmap is destroyed before the pointer is
// replaced, and drawing then goes to one of the new size.
bool record_mode(const DisplayMode &mode) {
    modes_set.push_back(mode);
    destroy_bitmap(screen);
    screen = create_bitmap(mode.w, mode.h);
    return true;
}

} // namespace

// Each change takes effect as F11 does, once every key is let go: a new display takes the focus
// away and back, and a key still held would seem pressed again.
TEST_F(MenuScreenTest, DisplayChangesTheDisplayOnceTheKeysAreLetGo) {
    // A desktop of a fixed size, so that the outcome does not depend on the machine's own display.
    set_display_backend({record_mode,
                         [](int *w, int *h) {
                             *w = 1920;
                             *h = 1080;
                             return true;
                         },
                         [] { return false; }});
    Settings window;
    window.windowed = true;
    open_display(window);
    // Opening the window has recorded a mode already; from here only the menu's own changes are
    // counted.
    modes_set.clear();
    display_menu_list.cursor = 0;
    display_menu_screen.enter();
    run_key_ticks(display_menu_screen.update, "- S S");
    EXPECT_TRUE(modes_set.empty()) << "Space still held";
    display_menu_screen.draw();
    EXPECT_TRUE(shows_highlight("FULL SCREEN", 0));
    // A single tick with no key down is enough to apply the change that was waiting.
    run_key_ticks(display_menu_screen.update, "-");
    ASSERT_EQ(modes_set.size(), 1u);
    EXPECT_EQ(modes_set[0].kind, DisplayKind::Desktop);
    run_key_ticks(display_menu_screen.update, "- D - R - R - R -");
    EXPECT_EQ(window_scale_in_use(), 4) << "up to 4";
    EXPECT_EQ(modes_set.size(), 1u) << "full screen: the scale waits for the window";
    run_key_ticks(display_menu_screen.update, "- U - L -");
    ASSERT_EQ(modes_set.size(), 2u);
    EXPECT_EQ(modes_set[1].kind, DisplayKind::Window);
    // The scale chosen during full screen was kept and is used now, in the one mode change that
    // brings the window back.
    EXPECT_EQ(modes_set[1].w, 4 * FIELD_W);
    // Up from the first entry goes round to the last, low CPU. It changes no display mode but is
    // written to the same section.
    run_key_ticks(display_menu_screen.update, "- U - S -");
    EXPECT_TRUE(low_cpu_in_use());
    EXPECT_EQ(file(), "[display]\nfull_screen = no\nscale = 4\nlow_cpu = yes\n");
    // This setting and the backend below outlast the test, so both are put back for those that
    // follow.
    set_low_cpu(false);
    run_key_ticks(display_menu_screen.update, "- E -");
    EXPECT_TRUE(display_menu_screen.is_done());
    set_display_backend(library_display_backend());
}

TEST_F(MenuScreenTest, ColoursTakeEffectAtOnce) {
    colours_menu_screen.enter();
    run_key_ticks(colours_menu_screen.update, "- D - S");
    EXPECT_EQ(palette_in_use(), PaletteKind::ColourBlindSafe);
    EXPECT_EQ(col_red, makecol(255, 255, 255)) << "the balls are white";
    // Choosing a palette does not close the screen, so the result can be seen at once; only Escape
    // leaves it.
    EXPECT_FALSE(colours_menu_screen.is_done());
    EXPECT_EQ(file(), "[colours]\npalette = colour-blind-safe\n");
    colours_menu_screen.enter();
    colours_menu_screen.draw();
    EXPECT_TRUE(shows_highlight("COLOUR-BLIND SAFE", 1))
        << "the highlight starts on the one in use";
    // Choosing the usual palette again also puts the shared colours back for the tests that
    // follow.
    run_key_ticks(colours_menu_screen.update, "- U - S - E");
    EXPECT_EQ(palette_in_use(), PaletteKind::Usual);
    EXPECT_TRUE(colours_menu_screen.is_done());
}
