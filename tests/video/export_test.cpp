// The written file holds what the game draws and plays: each frame decoded from the file is
// compared with what the match's own drawing puts in back_buffer for the same tick of the same
// replay, stepped here on its own; the file lasts the match's ticks and three seconds; and its
// loudest moment falls on the tick whose sound is the loudest the game plays.
#include "decoded.h"
#include "../unit/files_fixture.h"

#include "audio/audio.h"
#include "match/final_scores.h"
#include "match/match_screen.h"
#include "match/replay_export.h"
#include "match/replay_files.h"
#include "shell/options.h"
#include "shell/game.h"
#include "video/video_writer.h"

#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

constexpr double MIN_PSNR_DB = 35.0;

// A whole match, which runs its clock out, and a short one left with Escape. The sanitizer tree,
// ten times slower, writes the short one alone.
#ifdef PELLMARSH_SHORT_REPLAYS_ONLY
const char *const REPLAYS[] = {"left_with_escape.replay"};
#else
const char *const REPLAYS[] = {"every_blast.replay", "left_with_escape.replay"};
#endif

class Environment : public ::testing::Environment {
  public:
    void SetUp() override {
        // The sounds and the music load from the working folder, as the game's do.
        ASSERT_EQ(chdir(PELLMARSH_SOURCE_DIR), 0);
        set_video_module_folder(PELLMARSH_VIDEO_MODULE_DIR);
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, std::atexit), 0);
        set_color_depth(COLOR_DEPTH);
        make_colours();
        back_buffer = create_bitmap(FIELD_W, FIELD_H);
        load_assets(nullptr, DIGI_NONE);
    }
};
const auto *const environment = ::testing::AddGlobalTestEnvironment(new Environment);

Replay committed(const std::string &name) {
    Replay r;
    std::string error;
    EXPECT_TRUE(read_replay_file(std::string(PELLMARSH_TEST_DATA) + "/replays/" + name, r, error))
        << error;
    return r;
}

// Each file is written once and read back once, whatever the number of tests that look at it.
const DecodedVideo &exported(const std::string &replay_name, const std::string &extension) {
    static std::map<std::string, DecodedVideo> made;
    const std::string key = replay_name + extension;
    auto found = made.find(key);
    if (found != made.end())
        return found->second;
    // Removed when the test program ends, so that runs of the suite leave no folders behind.
    static const TempFolder folder;
    const std::string path = (fs::path(folder.path) / (replay_name + extension)).string();
    std::string error;
    EXPECT_TRUE(export_replay(committed(replay_name), path, SCALE_DEFAULT, nullptr, nullptr, error))
        << error;
    DecodedVideo &video = made[key];
    EXPECT_TRUE(decode_video(path, video, error)) << error;
    fs::remove(path);
    return video;
}

// Allegro with no display lays 32-bit pixels out as it likes; the file holds plain RGB.
uint32_t rgb(int pixel) {
    return static_cast<uint32_t>(getr32(pixel)) << 16 | getg32(pixel) << 8 | getb32(pixel);
}

// What the game draws for frame k of the replay's video, each pixel a block of `scale`: the
// field with the rings of its blasts, then the final scores without the screen's hint of Space.
std::vector<uint32_t> drawn(const Replay &r, int k, int scale) {
    watch_replay(&r);
    MatchState s = start_match(r.layout);
    BlastRings rings;
    for (int t = 0; t <= k && t < r.ticks(); ++t) {
        const PlayerControls held[PLAYER_COUNT] = {r.controls[0][t], r.controls[1][t]};
        note_blasts(rings, step_match(s, held), s);
    }
    if (k < r.ticks())
        draw_field(s, rings);
    else
        draw_final_scores(s);
    watch_replay(nullptr);
    std::vector<uint32_t> out(static_cast<size_t>(FIELD_W) * scale * FIELD_H * scale);
    for (int y = 0; y < FIELD_H * scale; ++y)
        for (int x = 0; x < FIELD_W * scale; ++x)
            out[static_cast<size_t>(y) * FIELD_W * scale + x] =
                rgb(getpixel(back_buffer, x / scale, y / scale));
    return out;
}

// The first tick of the replay that fires a blast; 0 for none.
int first_blast(const Replay &r) {
    MatchState s = start_match(r.layout);
    for (int t = 0; t < r.ticks(); ++t) {
        const PlayerControls held[PLAYER_COUNT] = {r.controls[0][t], r.controls[1][t]};
        const TickEvents e = step_match(s, held);
        if (e.blast[0] || e.blast[1])
            return t;
    }
    return 0;
}

double psnr_db(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const double d = static_cast<double>((a[i] >> shift) & 0xFF) -
                             static_cast<double>((b[i] >> shift) & 0xFF);
            sum += d * d;
        }
    const double mse = sum / (3.0 * a.size());
    return mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 200.0;
}

class Exported : public ::testing::TestWithParam<const char *> {};

TEST_P(Exported, EveryFrameIsTheGamesOwnDrawingOfThatTick) {
    for (const char *name : REPLAYS) {
        const Replay r = committed(name);
        const DecodedVideo &v = exported(name, GetParam());
        const int n = r.ticks();
        ASSERT_EQ(static_cast<int>(v.pictures.size()), n + EXPORT_SCORES_TICKS) << name;
        // The first tick, blasts in flight, the ring of the first blast, the last ticks, and the
        // final scores.
        for (int k : {0, n / 7, first_blast(r) + 5, n / 2, 5 * n / 6, n - 1, n + 1,
                      n + EXPORT_SCORES_TICKS - 1}) {
            const double db =
                psnr_db(v.pictures[static_cast<size_t>(k)], drawn(r, k, SCALE_DEFAULT));
            EXPECT_GE(db, MIN_PSNR_DB) << name << ", frame " << k;
        }
        // The bar tells one tick from the next: a video one frame early or late would fail.
        EXPECT_LT(
            psnr_db(v.pictures[static_cast<size_t>(n / 7)], drawn(r, n / 7 + 1, SCALE_DEFAULT)),
            MIN_PSNR_DB)
            << name;
    }
}

TEST_P(Exported, LastsTheTicksAndThreeSecondsAtTheGamesRate) {
    for (const char *name : REPLAYS) {
        const Replay r = committed(name);
        const DecodedVideo &v = exported(name, GetParam());
        EXPECT_EQ(v.width, FIELD_W * SCALE_DEFAULT) << name;
        EXPECT_EQ(v.height, FIELD_H * SCALE_DEFAULT) << name;
        EXPECT_DOUBLE_EQ(v.frame_rate, TICK_RATE) << name;
        const double expected = static_cast<double>(r.ticks()) / TICK_RATE + 3.0;
        EXPECT_NEAR(v.duration_s, expected, 1.0 / TICK_RATE) << name;
        EXPECT_EQ(static_cast<int>(v.pictures.size()), r.ticks() + EXPORT_SCORES_TICKS) << name;
        EXPECT_NEAR(static_cast<double>(v.sound.size()) / v.sound_rate, expected, 1.0 / TICK_RATE)
            << name;
    }
}

// When the sound first comes within 10 dB of its loudest 10 ms: the music stays far under that.
double loudest_onset_s(const DecodedVideo &v) {
    const size_t window = static_cast<size_t>(v.sound_rate / 100);
    std::vector<double> level;
    for (size_t at = 0; at + window <= v.sound.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i)
            sum += static_cast<double>(v.sound[i]) * v.sound[i];
        level.push_back(sum / window);
    }
    const double loudest = *std::max_element(level.begin(), level.end());
    size_t i = 0;
    while (level[i] < loudest / 10)
        ++i;
    return static_cast<double>(i * window) / v.sound_rate;
}

// How much louder the sound is in the 20 ms from `at` than in the quarter second before.
double rise_db(const DecodedVideo &v, double at) {
    const auto mean_square = [&v](double from, double to) {
        double sum = 0;
        const size_t a = static_cast<size_t>(from * v.sound_rate);
        const size_t b = static_cast<size_t>(to * v.sound_rate);
        for (size_t i = a; i < b && i < v.sound.size(); ++i)
            sum += static_cast<double>(v.sound[i]) * v.sound[i];
        return sum / static_cast<double>(b - a) + 1e-12;
    };
    return 10 * std::log10(mean_square(at, at + 0.020) / mean_square(at - 0.250, at - 0.010));
}

TEST_P(Exported, TheLoudestSoundFallsOnTheTickThatPlaysIt) {
    // A match that ran out: the time-up boom, played by its last tick, bursts out of the music
    // on that very tick and not the one before. A match that was left has none, and its loudest
    // is the final scores' sound, which swells from the tick the scores open.
    for (const char *name : REPLAYS) {
        const Replay r = committed(name);
        const bool ran_out = r.ticks() == MATCH_TICKS;
        const int tick = ran_out ? MATCH_TICKS - 1 : r.ticks();
        const double at = static_cast<double>(tick) / TICK_RATE;
        const DecodedVideo &v = exported(name, GetParam());
        EXPECT_NEAR(loudest_onset_s(v), at, 0.050) << name;
        if (ran_out) {
            EXPECT_GE(rise_db(v, at), 6.0) << name;
            EXPECT_LT(rise_db(v, at - 1.0 / TICK_RATE), 3.0) << name;
        }
    }
}

TEST(Export, DrivenAFewFramesAtATimeHearsOnlyItsOwnMatch) {
    // A screen drives the export between its own ticks and plays its own sounds there: those
    // stay out of the video, and the match on the game's screen is left as it stood.
    const Replay r = committed("left_with_escape.replay");
    match = start_match(committed("every_blast.replay").layout);
    const MatchState on_screen = match;
    const std::string path = std::string(::testing::TempDir()) + "pellmarsh-driven.webm";
    ReplayExport run;
    std::string error;
    ASSERT_TRUE(run.open(r, path, SCALE_DEFAULT, error)) << error;
    constexpr int MENU_SOUND_FRAME = 100;
    while (run.frames_done() < run.frames_total()) {
        if (run.frames_done() == MENU_SOUND_FRAME)
            play_sound(SND_BIG_BANG, 1000);
        ASSERT_TRUE(run.advance(10, error)) << error;
    }
    ASSERT_TRUE(run.finish(error)) << error;
    EXPECT_EQ(match, on_screen);
    DecodedVideo v;
    ASSERT_TRUE(decode_video(path, v, error)) << error;
    fs::remove(path);
    EXPECT_EQ(static_cast<int>(v.pictures.size()), export_frames(r));
    EXPECT_LT(rise_db(v, static_cast<double>(MENU_SOUND_FRAME) / TICK_RATE), 3.0);
    EXPECT_NEAR(loudest_onset_s(v), static_cast<double>(r.ticks()) / TICK_RATE, 0.050);
}

INSTANTIATE_TEST_SUITE_P(Formats, Exported, ::testing::Values(".mp4", ".webm"),
                         [](const auto &info) { return std::string(info.param + 1); });

} // namespace
