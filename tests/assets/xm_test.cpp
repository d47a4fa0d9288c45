// The music modules as the game plays them: DUMB, one channel at 4 kHz, volume 0.2, and
// Allegro's quality-0 mixer, which keeps the top 8 bits of each sample.
#include "audio/sound_path.h"
#include "mix.h"
#include "music_figures.h"

#include <dumb.h>
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct ModuleDesign {
    const char *name;
    double seconds; // until it loops back to its restart position, or (jingle) until it ends
    bool loops;
};

// Every theme runs at least 30 s before repeating (the title-menu calm 32 s, the match's story
// 40 s); the finish jingle is a 3 to 8 s fanfare that stops.
const ModuleDesign MODULES[] = {
    {"KESTREMboss1", 36.00, true},  {"KESTREMboss2", 38.40, true},
    {"KESTREMboss3", 33.88, true},  {"KESTREMboss4", 32.73, true},
    {"KESTREMcalm", 48.00, true},   {"KESTREMfinishjingle", 5.04, false},
    {"KESTREMlevel1", 37.50, true}, {"KESTREMlevel2", 34.29, true},
    {"KESTREMlevel3", 33.10, true}, {"KESTREMlevel4", 35.29, true},
    {"KESTREMlevel5", 33.33, true}, {"KESTREMselectstage", 36.36, true},
    {"KESTREMstory", 44.80, true},  {"KESTREMtitle", 40.00, true},
};

void PrintTo(const ModuleDesign &d, std::ostream *os) {
    *os << d.name;
}

std::string path_of(const ModuleDesign &d) {
    return std::string(PELLMARSH_SOURCE_DIR) + "/xm/" + d.name + ".xm";
}

double rms(const std::vector<short> &pcm, double from_s, double to_s) {
    size_t a = static_cast<size_t>(from_s * MUSIC_RATE), b = static_cast<size_t>(to_s * MUSIC_RATE);
    b = std::min(b, pcm.size());
    double sum = 0;
    for (size_t i = a; i < b; ++i)
        sum += static_cast<double>(pcm[i]) * pcm[i];
    return b > a ? std::sqrt(sum / (b - a)) : 0.0;
}

class Module : public ::testing::TestWithParam<ModuleDesign> {
  protected:
    static void SetUpTestSuite() { dumb_register_stdfiles(); }

    // Renders the way the game's player does.
    static std::vector<short> render(DUH *duh, double seconds) {
        std::vector<short> pcm(static_cast<size_t>(seconds * MUSIC_RATE));
        DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, MUSIC_CHANNELS, 0);
        long got = duh_render(sr, 16, 0, MUSIC_VOLUME, 65536.0f / MUSIC_RATE,
                              static_cast<long>(pcm.size()), pcm.data());
        duh_end_sigrenderer(sr);
        pcm.resize(static_cast<size_t>(std::max(got, 0L)));
        return pcm;
    }
};

TEST_P(Module, RunsForItsDesignedLengthBeforeLoopingOrEnding) {
    DUH *duh = dumb_load_xm(path_of(GetParam()).c_str());
    ASSERT_NE(duh, nullptr);
    EXPECT_NEAR(duh_get_length(duh) / 65536.0, GetParam().seconds, 0.05);
    unload_duh(duh);
}

TEST_P(Module, PlaysAudiblyFromTheStartWithoutDroppingOut) {
    DUH *duh = dumb_load_xm_quick(path_of(GetParam()).c_str());
    ASSERT_NE(duh, nullptr);
    std::vector<short> pcm = render(duh, GetParam().seconds);
    unload_duh(duh);
    ASSERT_GE(pcm.size(), static_cast<size_t>(GetParam().seconds * MUSIC_RATE) - 32);
    EXPECT_GT(rms(pcm, 0.0, 0.25), 300.0) << "silent start";
    // No second of the piece drops out.
    for (double t = 0; t + 1 <= GetParam().seconds; t += 1)
        EXPECT_GT(rms(pcm, t, t + 1), 300.0) << "quiet at " << t << " s";
}

// Loud enough to use about half of the mixer's 8 bits rather than a sixth, which left the music
// grainy and quiet parts under the floor; not so loud that the effects, whose level is fixed,
// drown in it.
TEST_P(Module, PeaksBetweenTenAndSixDecibelsUnderFullScaleWithoutClipping) {
    const MixPcm pcm = mix_render_module(path_of(GetParam()), GetParam().seconds);
    ASSERT_FALSE(pcm.samples.empty());
    EXPECT_GE(mix_peak_dbfs(pcm), -10.0);
    EXPECT_LE(mix_peak_dbfs(pcm), -6.0);
    EXPECT_EQ(mix_clipped_samples(pcm), 0);
}

// Played through the mixer's whole-step resampling to 44.1 kHz, the music still keeps its
// energy in the band the 4 kHz render can hold.
TEST_P(Module, KeepsItsEnergyBelowTwoKilohertzThroughTheMixer) {
    const MixPcm pcm = mix_render_module(path_of(GetParam()), GetParam().seconds);
    const double seconds = pcm.seconds();
    const std::vector<double> heard = mix_mono(mix_render({mix_music(pcm)}, seconds));
    EXPECT_GE(mix_band_fraction(heard, 0.0, seconds, 0.0, 2000.0), 0.85);
}

// Every tone of the tune and its harmony carries overtones up to the band the game plays, so
// no note is a bare sine, and none above it, which 4 kHz playback would fold back as noise.
TEST_P(Module, EveryLeadNoteHasOvertonesAndNoneAboveTwoKilohertz) {
    const Score s = read_score(path_of(GetParam()));
    const int lead = s.instrument_named("lead");
    ASSERT_GT(lead, 0);
    int notes = 0;
    for (const Note &n : s.notes) {
        if (n.instrument != lead)
            continue;
        ++notes;
        const Partials p = partials(s, n);
        EXPECT_GE(p.below, 1) << "bare sine: note " << n.xm_note << " at row " << n.start;
        EXPECT_EQ(p.above, 0) << "folds back: note " << n.xm_note << " at row " << n.start;
    }
    EXPECT_GT(notes, 0);
}

// The harmony follows the chords, and a part that stops is released where it stops.
TEST_P(Module, HarmonyNeverRubsASemitoneAgainstAnotherVoiceAndNothingDrones) {
    const Score s = read_score(path_of(GetParam()));
    EXPECT_FALSE(harmony(s).empty());
    EXPECT_EQ(harmony_clashes(s), 0);
    EXPECT_EQ(drones(s), 0);
}

// The themes go round without a gap; the jingle dies away and stays silent.
TEST_P(Module, LoopsWithoutAGapOrEndsInSilence) {
    DUH *duh = dumb_load_xm_quick(path_of(GetParam()).c_str());
    ASSERT_NE(duh, nullptr);
    const double end = GetParam().seconds;
    std::vector<short> pcm = render(duh, end + 3.0);
    unload_duh(duh);
    if (GetParam().loops) {
        EXPECT_GT(rms(pcm, end - 0.5, end), 300.0);
        EXPECT_GT(rms(pcm, end, end + 0.5), 300.0);
    } else {
        EXPECT_GT(rms(pcm, end - 1.0, end), 300.0);
        EXPECT_LT(rms(pcm, end + 2.0, end + 3.0), 5.0);
    }
}

std::vector<char> bytes_of(const ModuleDesign &d) {
    std::ifstream in(path_of(d), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// DUMB reads leniently; two other players must agree on the length and on every sample, so
// the files stay good XM for anyone who opens them.
TEST_P(Module, LoadsWholeInTwoOtherTrackerPlayers) {
    const std::vector<char> b = bytes_of(GetParam());
    const Score s = read_score(path_of(GetParam()));
    size_t samples = 0;
    for (const Instrument &in : s.instruments)
        samples += in.samples.size();
    ASSERT_GT(samples, 0u);

    openmpt_module *mpt = openmpt_module_create_from_memory2(
        b.data(), b.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(mpt, nullptr);
    EXPECT_NEAR(openmpt_module_get_duration_seconds(mpt), GetParam().seconds, 0.15);
    EXPECT_EQ(openmpt_module_get_num_samples(mpt), static_cast<int>(samples));
    openmpt_module_destroy(mpt);

    xmp_context xmp = xmp_create_context();
    ASSERT_EQ(xmp_load_module_from_memory(xmp, b.data(), static_cast<long>(b.size())), 0);
    xmp_module_info info;
    xmp_get_module_info(xmp, &info);
    EXPECT_EQ(info.mod->smp, static_cast<int>(samples));
    xmp_start_player(xmp, 44100, 0);
    xmp_frame_info frame;
    xmp_get_frame_info(xmp, &frame);
    EXPECT_NEAR(frame.total_time / 1000.0, GetParam().seconds, 0.15);
    xmp_end_player(xmp);
    xmp_release_module(xmp);
    xmp_free_context(xmp);
}

// FastTracker II's own layout, which DUMB reads leniently: version 1.04, the 276-byte header
// and a restart position inside the order list.
TEST_P(Module, HasAnXm104HeaderWithARestartInsideTheOrders) {
    const std::vector<char> chars = bytes_of(GetParam());
    const std::vector<unsigned char> b(chars.begin(), chars.end());
    ASSERT_GT(b.size(), 80u);
    auto u16 = [&](size_t at) { return b[at] | b[at + 1] << 8; };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 17), "Extended Module: ");
    EXPECT_EQ(b[37], 0x1A);
    EXPECT_EQ(u16(58), 0x0104);
    EXPECT_EQ(u16(60) | u16(62) << 16, 276);
    const int orders = u16(64), restart = u16(66);
    EXPECT_GE(orders, 1);
    EXPECT_LT(restart, orders);
}

// No section repeats another's drums, and the tune changes whenever a section comes back.
TEST_P(Module, EverySectionHasItsOwnDrumsAndTune) {
    const Score s = read_score(path_of(GetParam()));
    for (Part part : {Part::Drums, Part::Tune}) {
        const auto parts = entry_parts(s, part);
        for (size_t a = 0; a < parts.size(); ++a) {
            if (parts[a].empty())
                continue;
            for (size_t b = a + 1; b < parts.size(); ++b)
                EXPECT_NE(parts[a], parts[b]) << (part == Part::Drums ? "drums" : "tune")
                                              << " of order " << a << " and " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllModules, Module, ::testing::ValuesIn(MODULES),
                         [](const auto &info) { return std::string(info.param.name); });

// The two pieces players hear most: the title menu's and the match's.
const char *const HEARD_MOST[] = {"KESTREMcalm", "KESTREMstory"};

class HeardMost : public ::testing::TestWithParam<const char *> {
  protected:
    Score score() const {
        return read_score(std::string(PELLMARSH_SOURCE_DIR) + "/xm/" + GetParam() + ".xm");
    }
};

// Pickups and syncopation rather than a note on every quarter, accents in the volume column.
TEST_P(HeardMost, TuneSwingsOffTheBeatWithAccents) {
    const Score s = score();
    EXPECT_GE(offbeat_share(s), 0.2);
    std::set<int> volumes;
    for (const Note &n : melody(s))
        volumes.insert(n.volume);
    EXPECT_GE(volumes.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Themes, HeardMost, ::testing::ValuesIn(HEARD_MOST),
                         [](const auto &info) { return std::string(info.param); });

// The menu restarts calm on every visit, so its tune has to be there from the first bar.
TEST(Calm, TuneEntersWithinTheFirstBar) {
    const Score s = read_score(std::string(PELLMARSH_SOURCE_DIR) + "/xm/KESTREMcalm.xm");
    const std::vector<Note> tune = melody(s);
    ASSERT_FALSE(tune.empty());
    EXPECT_LT(tune.front().start * s.row_seconds(), 60.0 * 4 / s.bpm);
}

} // namespace

// The menu's cursor and confirm sounds play at a fixed level over calm, so calm's loudness
// leaves them room: over the music in the same window, wherever in calm they fall.
TEST(Calm, MenuSoundsStandOutOverItWhereverTheyFall) {
    const std::string root = PELLMARSH_SOURCE_DIR;
    const double loop = 48.0;
    const MixPcm calm = mix_render_module(root + "/xm/KESTREMcalm.xm", loop + 1.0);
    ASSERT_FALSE(calm.samples.empty());
    const std::vector<double> music = mix_mono(mix_render({mix_music(calm)}, loop));
    for (const char *name : {"blip", "select"}) {
        const MixPcm pcm = mix_load_wav(root + "/wav/" + name + ".wav");
        ASSERT_FALSE(pcm.samples.empty()) << name;
        const double played = pcm.seconds();
        const std::vector<double> sound = mix_mono(mix_render({mix_effect(pcm, 1000)}, played));
        const double level = mix_level_dba(sound, 0.0, played);
        for (double t = 0.0; t + played < loop; t += 0.25)
            EXPECT_GE(level - mix_level_dba(music, t, t + played), 3.0)
                << name << " at " << t << " s";
    }
}
