#include "support.h"

#include "shell/screen.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

void put(FILE *f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        std::fputc((v >> (8 * i)) & 0xff, f);
}

// 8-bit mono PCM of silence, `samples` long, so that each file can be told apart by its length.
void write_wav(const fs::path &path, int samples) {
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite("RIFF", 1, 4, f);
    put(f, 36 + samples, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put(f, 16, 4);
    put(f, 1, 2);    // PCM
    put(f, 1, 2);    // mono
    put(f, 8000, 4); // rate
    put(f, 8000, 4); // bytes a second
    put(f, 1, 2);    // block
    put(f, 8, 2);    // bits
    std::fwrite("data", 1, 4, f);
    put(f, samples, 4);
    for (int i = 0; i < samples; ++i)
        std::fputc(128, f);
    std::fclose(f);
}

// The smallest module DUMB takes: version 0x0104, one channel, one empty pattern, no
// instruments. Its song name tells the loaded copies apart.
void write_xm(const fs::path &path, const std::string &title) {
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite("Extended Module: ", 1, 17, f);
    char name[20] = {};
    std::memcpy(name, title.data(), std::min(title.size(), sizeof name));
    std::fwrite(name, 1, 20, f);
    std::fputc(0x1a, f);
    char tracker[20] = {};
    std::fwrite(tracker, 1, 20, f);
    put(f, 0x0104, 2);
    put(f, 276, 4);                          // header size
    for (int v : {1, 0, 1, 1, 0, 1, 6, 125}) // length, restart, channels, patterns,
        put(f, v, 2);                        // instruments, flags, tempo, bpm
    for (int i = 0; i < 256; ++i)
        std::fputc(0, f); // order table
    put(f, 9, 4);         // pattern header: its size, packing, 64 rows, no data
    std::fputc(0, f);
    put(f, 64, 2);
    put(f, 0, 2);
    std::fclose(f);
}

// Each constant the game plays by, with the file its slot must hold: a constant moved to a
// neighbouring slot plays the wrong sound while every call still names it. Slot 10 has no file;
// two music slots load one module.
struct SlotFile {
    int slot;
    const char *file;
};
const SlotFile sound_slots[] = {
    {SND_BLIP, "wav/blip.wav"},
    {SND_SELECT, "wav/select.wav"},
    {SND_DIE, "wav/die.wav"},
    {SND_HIT_BOSS, "wav/hitboss.wav"},
    {SND_LETHAL_EXPLOSION, "wav/lethalexplosion.wav"},
    {SND_NONLETHAL_HIT, "wav/nonlethalhit.wav"},
    {SND_TARGET, "wav/target.wav"},
    {SND_BIG_BANG, "wav/bigbang.wav"},
    {SND_BIG_BANG2, "wav/bigbang2.wav"},
    {SND_LASER, "wav/laser.wav"},
    {SND_TARGET_ON, "wav/targeton.wav"},
};
const SlotFile music_slots[] = {
    {MUS_BOSS1, "xm/KESTREMboss1.xm"},
    {MUS_BOSS2, "xm/KESTREMboss2.xm"},
    {MUS_BOSS3, "xm/KESTREMboss3.xm"},
    {MUS_BOSS4, "xm/KESTREMboss4.xm"},
    {MUS_BOSS4_AGAIN, "xm/KESTREMboss4.xm"},
    {MUS_CALM, "xm/KESTREMcalm.xm"},
    {MUS_FINISH_JINGLE, "xm/KESTREMfinishjingle.xm"},
    {MUS_LEVEL1, "xm/KESTREMlevel1.xm"},
    {MUS_LEVEL2, "xm/KESTREMlevel2.xm"},
    {MUS_LEVEL3, "xm/KESTREMlevel3.xm"},
    {MUS_LEVEL4, "xm/KESTREMlevel4.xm"},
    {MUS_LEVEL5, "xm/KESTREMlevel5.xm"},
    {MUS_SELECT_STAGE, "xm/KESTREMselectstage.xm"},
    {MUS_STORY, "xm/KESTREMstory.xm"},
    {MUS_TITLE, "xm/KESTREMtitle.xm"},
};

std::string stem(const char *file) {
    return fs::path(file).stem().string();
}

// Runs in a folder of its own holding whichever asset files a test writes.
class AudioTest : public GameTest {
  protected:
    fs::path home;
    fs::path folder;
    void SetUp() override {
        GameTest::SetUp();
        home = fs::current_path();
        std::string name = (fs::temp_directory_path() / "pellmarsh-audio-XXXXXX").string();
        folder = mkdtemp(name.data());
        fs::create_directory(folder / "wav");
        fs::create_directory(folder / "xm");
        fs::current_path(folder);
        empty_tables();
    }
    void TearDown() override {
        stop_music();
        fs::current_path(home);
        fs::remove_all(folder);
        GameTest::TearDown();
    }
    // Each sample as long as 100 plus its slot, each module titled after its file.
    void write_every_asset() {
        for (const SlotFile &s : sound_slots)
            write_wav(s.file, 100 + s.slot);
        for (const SlotFile &m : music_slots)
            write_xm(m.file, stem(m.file));
    }
    long music_position() { return al_duh_get_position(current_music); }
    // What an earlier test in this process loaded goes, so that a slot filled shows a load of
    // this test's own.
    static void empty_tables() {
        stop_music();
        for (SAMPLE *&s : sample_table) {
            destroy_sample(s);
            s = nullptr;
        }
        for (DUH *&m : music_table) {
            unload_duh(m);
            m = nullptr;
        }
    }
};

} // namespace

TEST_F(AudioTest, EverySlotLoadsItsOwnFile) {
    write_every_asset();
    load_assets();
    for (const SlotFile &s : sound_slots) {
        ASSERT_NE(sample_table[s.slot], nullptr) << s.file;
        EXPECT_EQ(sample_table[s.slot]->len, 100ul + s.slot) << s.file;
    }
    EXPECT_EQ(SOUND_FILES[10], nullptr);
    EXPECT_EQ(sample_table[10], nullptr);
    for (const SlotFile &m : music_slots) {
        ASSERT_NE(music_table[m.slot], nullptr) << m.file;
        EXPECT_EQ(duh_get_tag(music_table[m.slot], "TITLE"), stem(m.file)) << "slot " << m.slot;
    }
    EXPECT_NE(music_table[MUS_BOSS4], music_table[MUS_BOSS4_AGAIN]) << "one file, two copies";
}

TEST_F(AudioTest, EveryConstantNamesTheFileOfItsSlot) {
    for (const SlotFile &s : sound_slots) {
        ASSERT_TRUE(s.slot >= 0 && s.slot < SOUND_SLOTS) << s.file;
        EXPECT_STREQ(SOUND_FILES[s.slot], s.file) << "sound slot " << s.slot;
    }
    for (const SlotFile &m : music_slots) {
        ASSERT_TRUE(m.slot >= 0 && m.slot < MUSIC_SLOTS) << m.file;
        EXPECT_STREQ(MUSIC_FILES[m.slot], m.file) << "music slot " << m.slot;
    }
}

// The music is cheap on purpose: one channel at 4000 Hz, rendered at volume 0.2, a buffer of
// 4096 samples per feed. The player's own getters give the volume and the channels; the first
// feed renders one buffer, so the track's position then tells 4096 samples at 4000 Hz (1.024 s)
// from any other rate or buffer length.
TEST_F(AudioTest, TheMusicStreamIsMonoAt4000HzWith4096SampleBuffersAndVolume02) {
    write_every_asset();
    load_assets();
    play_music(MUS_CALM);
    ASSERT_NE(current_music, nullptr);
    EXPECT_EQ(al_duh_get_volume(current_music), 0.2f);
    EXPECT_EQ(duh_sigrenderer_get_n_channels(al_duh_get_sigrenderer(current_music)), 1);
    feed_music();
    EXPECT_NEAR(music_position(), 4096 * 65536.0 / 4000, 2.0);
}

TEST_F(AudioTest, MissingFilesLeaveEmptySlotsThatPlayNothing) {
    write_xm("xm/KESTREMcalm.xm", "calm");
    load_assets();
    for (int i = 0; i < SOUND_SLOTS; ++i)
        EXPECT_EQ(sample_table[i], nullptr) << "sound slot " << i;
    for (int i = 0; i < MUSIC_SLOTS; ++i)
        EXPECT_EQ(music_table[i] != nullptr, i == MUS_CALM) << "music slot " << i;

    play_music(MUS_CALM);
    ASSERT_NE(current_music, nullptr) << "no player under the silent sound driver";
    play_music(MUS_STORY);
    EXPECT_EQ(current_music, nullptr) << "an empty slot still stops the track before it";
    // Neither a missing sample nor the slot with no file makes a sound, or a crash.
    play_sound(SND_BLIP, 1000);
    play_sound(10, 1000);
    EXPECT_EQ(audio_log().back(), played_sound(10, 1000));
}

TEST_F(AudioTest, PlayMusicRestartsFromTheBeginningAndStopLeavesNoPlayer) {
    write_every_asset();
    load_assets();
    stop_music();
    EXPECT_EQ(current_music, nullptr) << "stopping with nothing playing";
    play_music(MUS_CALM);
    feed_music();
    ASSERT_GT(music_position(), 0) << "a feed renders some of the track";
    play_music(MUS_CALM);
    EXPECT_EQ(music_position(), 0);
    stop_music();
    EXPECT_EQ(current_music, nullptr);
    // With nothing playing a feed does nothing; a loaded sample plays on the silent driver.
    feed_music();
    play_sound(SND_SELECT, 1000);
}

namespace {

// Which of the files a full load brings in are in, in the order start-up loads them: every
// sample slot that has a file, then every music slot.
std::vector<bool> files_in() {
    std::vector<bool> in;
    for (const SlotFile &s : sound_slots)
        in.push_back(sample_table[s.slot] != nullptr);
    for (const SlotFile &m : music_slots)
        in.push_back(music_table[m.slot] != nullptr);
    return in;
}

int count_in() {
    const std::vector<bool> in = files_in();
    return static_cast<int>(std::count(in.begin(), in.end(), true));
}

// The first n files of the loading order in, the rest not.
std::vector<bool> first_in(int n) {
    std::vector<bool> in(std::size(sound_slots) + std::size(music_slots), false);
    std::fill_n(in.begin(), std::min<size_t>(n, in.size()), true);
    return in;
}

const int FILES = static_cast<int>(std::size(sound_slots) + std::size(music_slots));

} // namespace

// The sound system starts with no file read, so that the display is not kept waiting; then each
// step reads exactly one more file, in slot order, and says when there is none left.
TEST_F(AudioTest, StartSoundReadsNothingAndEachStepOneFileInSlotOrder) {
    write_every_asset();
    start_sound();
    EXPECT_EQ(files_in(), first_in(0));
    for (int n = 1; n <= FILES; ++n) {
        ASSERT_TRUE(load_next_asset()) << "file " << n;
        EXPECT_EQ(files_in(), first_in(n)) << "after step " << n;
    }
    EXPECT_FALSE(load_next_asset());
    EXPECT_EQ(sample_table[10], nullptr);
}

// A screen may play before the loading is through (a key skips the intro at once): the first
// sound or track asked for brings every file in, so that it is heard, and so is what follows.
TEST_F(AudioTest, TheFirstSoundOrTrackPlayedFinishesTheLoading) {
    const struct {
        const char *name;
        void (*play)();
    } firsts[] = {
        {"music", [] { play_music(MUS_CALM); }},
        {"sound", [] { play_sound(SND_SELECT, 1000); }},
    };
    write_every_asset();
    for (const auto &first : firsts) {
        empty_tables();
        start_sound();
        ASSERT_TRUE(load_next_asset());
        first.play();
        EXPECT_EQ(files_in(), first_in(FILES)) << first.name;
        EXPECT_FALSE(load_next_asset()) << first.name;
    }
    play_music(MUS_CALM);
    EXPECT_NE(current_music, nullptr);
}

// A stop signal during the loading ends it between two files: the files not yet read stay out,
// even when a sound is asked for afterwards.
TEST_F(AudioTest, AStopEndsTheLoadingBetweenFiles) {
    write_every_asset();
    start_sound([] { return count_in() >= 3; });
    finish_loading();
    EXPECT_EQ(files_in(), first_in(3));
    play_music(MUS_CALM);
    EXPECT_EQ(files_in(), first_in(3));
    EXPECT_EQ(current_music, nullptr);
}

// The screen loop reads the files start-up left, one a pass and each after that pass's frame:
// the first frame waits for none of them.
TEST_F(AudioTest, TheScreenLoopReadsOneFileAPassAfterItsFrame) {
    static std::vector<int> in_at_draw;
    in_at_draw.clear();
    write_every_asset();
    start_sound();
    const Screen counter = {[] {}, [] { return in_at_draw.size() == size_t(FILES) + 2; }, [] {},
                            [] { in_at_draw.push_back(count_in()); }};
    run_screen(counter);
    std::vector<int> expected;
    for (int pass = 0; pass < FILES + 2; ++pass)
        expected.push_back(std::min(pass, FILES));
    EXPECT_EQ(in_at_draw, expected);
}
