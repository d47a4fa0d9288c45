// The end of a match as the player hears it, measured through the offline copy of the game's
// mix: the story music from its 30th second, the time-up sound at 400/1000 and the final
// scores sound at 200/1000, both started on the frame the clock runs out (as they are in the
// game). The story music may grow louder, so every margin must also hold against the music
// raised until its render peaks at the loudest the modules are allowed.
#include "mix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double TIME_UP = 30.0; // the match's length, in the music's own time
constexpr int BIG_BANG_FREQ = 400;
constexpr int TARGET_FREQ = 200;
constexpr double WINDOW = 0.1; // for levels that change over time
// The loudest peak a module's render may reach; the effects are designed to stand over music
// raised to it (today that is about 8 dB louder than the story music).
constexpr double LOUDEST_MUSIC_PEAK_DBFS = -6.0;

enum class MusicLevel { AsItIs, AtItsCeiling };

std::string asset(const std::string &name) {
    return std::string(PELLMARSH_SOURCE_DIR) + "/" + name;
}

MixPcm wav(const std::string &name) {
    std::string error;
    MixPcm pcm = mix_load_wav(asset("wav/" + name + ".wav"), &error);
    EXPECT_FALSE(pcm.samples.empty()) << error;
    return pcm;
}

double played_s(const MixPcm &pcm, int freq) {
    return pcm.seconds() * 1000.0 / freq;
}

// One stem of the mix at a time, so that each can be measured against the others.
std::vector<double> alone(const MixVoice &v, double seconds) {
    return mix_mono(mix_render({v}, seconds));
}

class EndOfMatch : public ::testing::TestWithParam<MusicLevel> {
  protected:
    static void SetUpTestSuite() {
        story = new MixPcm(mix_render_module(asset("xm/KESTREMstory.xm"), TIME_UP + 6));
        bigbang = new MixPcm(wav("bigbang"));
        target = new MixPcm(wav("target"));
    }
    static void TearDownTestSuite() {
        delete story;
        delete bigbang;
        delete target;
    }
    void SetUp() override {
        ASSERT_FALSE(story->samples.empty());
        const double gain_db = GetParam() == MusicLevel::AsItIs
                                   ? 0.0
                                   : LOUDEST_MUSIC_PEAK_DBFS - mix_peak_dbfs(*story);
        music_pcm = mix_gain(*story, gain_db);
        music_x = alone(mix_music(music_pcm, TIME_UP), SECONDS);
        bigbang_x = alone(mix_effect(*bigbang, BIG_BANG_FREQ), SECONDS);
        target_x = alone(mix_effect(*target, TARGET_FREQ), SECONDS);
    }

    static constexpr double SECONDS = 5.0;
    static MixPcm *story, *bigbang, *target;
    MixPcm music_pcm;
    std::vector<double> music_x, bigbang_x, target_x;
};

MixPcm *EndOfMatch::story = nullptr;
MixPcm *EndOfMatch::bigbang = nullptr;
MixPcm *EndOfMatch::target = nullptr;

TEST_P(EndOfMatch, TimeUpStandsWellOverTheMusicForItsFirstSecond) {
    const double fx = mix_level_dba(bigbang_x, 0, 1), music = mix_level_dba(music_x, 0, 1);
    EXPECT_GE(fx - music, 6.0) << "time-up " << fx << " dB(A), music " << music << " dB(A)";
}

TEST_P(EndOfMatch, FinalScoresLeadTheMusicByThreeDbForHalfASecond) {
    const double end = played_s(*target, TARGET_FREQ);
    EXPECT_GE(mix_longest_lead(target_x, music_x, 0, end, WINDOW, 3.0), 0.5);
}

// Heard as an event of its own: it comes in after the boom's loudest moment and then stands
// over the boom and the music together.
TEST_P(EndOfMatch, FinalScoresRiseOverTheBoomAfterItsPeak) {
    const std::vector<double> boom_track = mix_level_track(bigbang_x, 0, 2, WINDOW);
    const double boom_peak_s =
        WINDOW * (std::max_element(boom_track.begin(), boom_track.end()) - boom_track.begin());
    double onset_s = 0;
    while (onset_s < SECONDS && target_x[static_cast<size_t>(onset_s * MIX_OUTPUT_RATE)] == 0)
        onset_s += 1.0 / MIX_OUTPUT_RATE;
    EXPECT_GT(onset_s, boom_peak_s + WINDOW);

    std::vector<double> both(music_x.size());
    for (size_t i = 0; i < both.size(); ++i)
        both[i] = music_x[i] + bigbang_x[i];
    EXPECT_GE(mix_longest_lead(target_x, both, 0, SECONDS, WINDOW, 3.0), 0.5);
}

TEST_P(EndOfMatch, TheWholeMixNeverClamps) {
    const Mix m = mix_render({mix_music(music_pcm, TIME_UP), mix_effect(*bigbang, BIG_BANG_FREQ),
                              mix_effect(*target, TARGET_FREQ)},
                             SECONDS);
    EXPECT_EQ(m.clipped, 0);
}

INSTANTIATE_TEST_SUITE_P(Music, EndOfMatch,
                         ::testing::Values(MusicLevel::AsItIs, MusicLevel::AtItsCeiling),
                         [](const auto &info) {
                             return info.param == MusicLevel::AsItIs ? std::string("AsItIs")
                                                                     : std::string("AtItsCeiling");
                         });

// What the sounds are on their own, as played.
class EndOfMatchSound : public ::testing::Test {
  protected:
    static std::vector<double> played(const MixPcm &pcm, int freq) {
        return alone(mix_effect(pcm, freq), played_s(pcm, freq) + 0.1);
    }
};

// A boom with a roar over it: energy where small speakers still play, loudest at the front.
TEST_F(EndOfMatchSound, TimeUpIsABoomAndARoarThatSmallSpeakersCanPlay) {
    const MixPcm pcm = wav("bigbang");
    const std::vector<double> x = played(pcm, BIG_BANG_FREQ);
    const double end = played_s(pcm, BIG_BANG_FREQ);
    EXPECT_GE(mix_median_hz(x, 0, end), 60.0);
    EXPECT_GE(mix_band_fraction(x, 0, end, 60, 2000), 0.8);
    EXPECT_GE(mix_band_fraction(x, 0, end, 40, 120), 0.1) << "no boom";
    EXPECT_GE(mix_band_fraction(x, 0, end, 300, 2000), 0.2) << "no roar";
    EXPECT_GT(mix_level_dba(x, 0, 1), mix_level_dba(x, 1, end) + 3) << "not front-loaded";
}

// Mastered near full scale and decaying slowly enough that until its final fade it never
// drops into the last few of the mixer's 128 steps, where a sound turns to grit.
TEST_F(EndOfMatchSound, TimeUpDecaysWithoutSinkingToTheMixersLastSteps) {
    const MixPcm pcm = wav("bigbang");
    const double end = played_s(pcm, BIG_BANG_FREQ), fade = 0.25;
    EXPECT_GE(mix_steps_used(pcm, BIG_BANG_FREQ, 0, end), 110);
    for (double t = 0; t + 0.25 <= end - fade; t += 0.25)
        EXPECT_GE(mix_steps_used(pcm, BIG_BANG_FREQ, t, t + 0.25), 24) << "at " << t << " s";
}

// The chord is there at once: from its first sound to within 3 dB of its loudest in under 0.2 s.
TEST_F(EndOfMatchSound, FinalScoresAttackQuickly) {
    const MixPcm pcm = wav("target");
    const std::vector<double> x = played(pcm, TARGET_FREQ);
    EXPECT_LT(mix_attack_s(x, 0, played_s(pcm, TARGET_FREQ), 0.02), 0.2);
}

// The mix copies Allegro's arithmetic, which a capture of the real game matched sample for
// sample; these pin the figures that comparison rests on.
TEST(MixRenderer, AFullScaleEffectComesOutAtTheMixersLevelsForVolume128) {
    MixPcm pcm;
    pcm.rate = 22050;
    pcm.samples.assign(100, 32767);
    const Mix m = mix_render({mix_effect(pcm, 1000)}, 0.01);
    EXPECT_EQ(m.left[0], 127 * 56);  // level 7 of 32
    EXPECT_EQ(m.right[0], 127 * 64); // level 8 of 32
    EXPECT_EQ(m.clipped, 0);
}

TEST(MixRenderer, PlaysAtTheMixersWholeStepNotTheExactRate) {
    MixPcm pcm;
    pcm.rate = 22050;
    pcm.samples.assign(5100, 10000);
    // 400/1000 of 22050 Hz steps 51/256 of a sample per output sample, not 51.2.
    const Mix m = mix_render({mix_effect(pcm, 400)}, 1.0);
    const auto sounding = std::count_if(m.left.begin(), m.left.end(), [](int16_t s) { return s; });
    EXPECT_EQ(sounding, 25600);
}

TEST(MixRenderer, AFullScaleSineReadsMinus3DbAAt1KHz) {
    std::vector<double> x(MIX_OUTPUT_RATE);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(2 * M_PI * 1000.0 * i / MIX_OUTPUT_RATE);
    EXPECT_NEAR(mix_level_dba(x, 0, 1), -3.01, 0.05);
    EXPECT_NEAR(mix_median_hz(x, 0, 1), 1000.0, 2.0);
}

TEST(MixRenderer, TheMusicStreamAndThreeLoudEffectsClampInThe24BitSum) {
    MixPcm loud;
    loud.rate = 4000;
    loud.samples.assign(400, 32767);
    const MixVoice fx = mix_effect(loud, 1000);
    const Mix m = mix_render({mix_music(loud), fx, fx, fx}, 0.05);
    // 127 * 2048 * (16 + 3 * 8) on the right passes 0x7FFFFF, so it clamps there.
    EXPECT_EQ(m.right[0], 32767);
    EXPECT_GT(m.clipped, 0);
}

} // namespace
