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

constexpr double kTimeUp = 30.0; // the match's length, in the music's own time
constexpr int kBigBangFreq = 400;
constexpr int kTargetFreq = 200;
constexpr double kWindow = 0.1; // for levels that change over time
// The loudest peak a module's render may reach; the effects are designed to stand over music
// raised to it (today that is about 8 dB louder than the story music).
constexpr double kLoudestMusicPeakDbfs = -6.0;

enum class MusicLevel { AsItIs, AtItsCeiling };

std::string asset(const std::string &name) {
    return std::string(PELLMARSH_SOURCE_DIR) + "/" + name;
}

mix::Pcm wav(const std::string &name) {
    std::string error;
    mix::Pcm pcm = mix::load_wav(asset("wav/" + name + ".wav"), &error);
    EXPECT_FALSE(pcm.samples.empty()) << error;
    return pcm;
}

double played_s(const mix::Pcm &pcm, int freq) {
    return pcm.seconds() * 1000.0 / freq;
}

// One stem of the mix at a time, so that each can be measured against the others.
std::vector<double> alone(const mix::Voice &v, double seconds) {
    return mix::mono(mix::render_mix({v}, seconds));
}

class EndOfMatch : public ::testing::TestWithParam<MusicLevel> {
  protected:
    static void SetUpTestSuite() {
        story_ = new mix::Pcm(mix::render_module(asset("xm/KESTREMstory.xm"), kTimeUp + 6));
        bigbang_ = new mix::Pcm(wav("bigbang"));
        target_ = new mix::Pcm(wav("target"));
    }
    static void TearDownTestSuite() {
        delete story_;
        delete bigbang_;
        delete target_;
    }
    void SetUp() override {
        ASSERT_FALSE(story_->samples.empty());
        const double gain_db = GetParam() == MusicLevel::AsItIs
                                   ? 0.0
                                   : kLoudestMusicPeakDbfs - mix::peak_dbfs(*story_);
        music_pcm_ = mix::gain(*story_, gain_db);
        music_ = alone(mix::music(music_pcm_, kTimeUp), kSeconds);
        bigbang_x_ = alone(mix::effect(*bigbang_, kBigBangFreq), kSeconds);
        target_x_ = alone(mix::effect(*target_, kTargetFreq), kSeconds);
    }

    static constexpr double kSeconds = 5.0;
    static mix::Pcm *story_, *bigbang_, *target_;
    mix::Pcm music_pcm_;
    std::vector<double> music_, bigbang_x_, target_x_;
};

mix::Pcm *EndOfMatch::story_ = nullptr;
mix::Pcm *EndOfMatch::bigbang_ = nullptr;
mix::Pcm *EndOfMatch::target_ = nullptr;

TEST_P(EndOfMatch, TimeUpStandsWellOverTheMusicForItsFirstSecond) {
    const double fx = mix::level_dba(bigbang_x_, 0, 1), music = mix::level_dba(music_, 0, 1);
    EXPECT_GE(fx - music, 6.0) << "time-up " << fx << " dB(A), music " << music << " dB(A)";
}

TEST_P(EndOfMatch, FinalScoresLeadTheMusicByThreeDbForHalfASecond) {
    const double end = played_s(*target_, kTargetFreq);
    EXPECT_GE(mix::longest_lead(target_x_, music_, 0, end, kWindow, 3.0), 0.5);
}

// Heard as an event of its own: it comes in after the boom's loudest moment and then stands
// over the boom and the music together.
TEST_P(EndOfMatch, FinalScoresRiseOverTheBoomAfterItsPeak) {
    const std::vector<double> boom_track = mix::level_track(bigbang_x_, 0, 2, kWindow);
    const double boom_peak_s =
        kWindow * (std::max_element(boom_track.begin(), boom_track.end()) - boom_track.begin());
    double onset_s = 0;
    while (onset_s < kSeconds && target_x_[static_cast<size_t>(onset_s * mix::kOutputRate)] == 0)
        onset_s += 1.0 / mix::kOutputRate;
    EXPECT_GT(onset_s, boom_peak_s + kWindow);

    std::vector<double> both(music_.size());
    for (size_t i = 0; i < both.size(); ++i)
        both[i] = music_[i] + bigbang_x_[i];
    EXPECT_GE(mix::longest_lead(target_x_, both, 0, kSeconds, kWindow, 3.0), 0.5);
}

TEST_P(EndOfMatch, TheWholeMixNeverClamps) {
    const mix::Mix m =
        mix::render_mix({mix::music(music_pcm_, kTimeUp), mix::effect(*bigbang_, kBigBangFreq),
                         mix::effect(*target_, kTargetFreq)},
                        kSeconds);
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
    static std::vector<double> played(const mix::Pcm &pcm, int freq) {
        return alone(mix::effect(pcm, freq), played_s(pcm, freq) + 0.1);
    }
};

// A boom with a roar over it: energy where small speakers still play, loudest at the front.
TEST_F(EndOfMatchSound, TimeUpIsABoomAndARoarThatSmallSpeakersCanPlay) {
    const mix::Pcm pcm = wav("bigbang");
    const std::vector<double> x = played(pcm, kBigBangFreq);
    const double end = played_s(pcm, kBigBangFreq);
    EXPECT_GE(mix::median_hz(x, 0, end), 60.0);
    EXPECT_GE(mix::band_fraction(x, 0, end, 60, 2000), 0.8);
    EXPECT_GE(mix::band_fraction(x, 0, end, 40, 120), 0.1) << "no boom";
    EXPECT_GE(mix::band_fraction(x, 0, end, 300, 2000), 0.2) << "no roar";
    EXPECT_GT(mix::level_dba(x, 0, 1), mix::level_dba(x, 1, end) + 3) << "not front-loaded";
}

// Mastered near full scale and decaying slowly enough that until its final fade it never
// drops into the last few of the mixer's 128 steps, where a sound turns to grit.
TEST_F(EndOfMatchSound, TimeUpDecaysWithoutSinkingToTheMixersLastSteps) {
    const mix::Pcm pcm = wav("bigbang");
    const double end = played_s(pcm, kBigBangFreq), fade = 0.25;
    EXPECT_GE(mix::steps_used(pcm, kBigBangFreq, 0, end), 110);
    for (double t = 0; t + 0.25 <= end - fade; t += 0.25)
        EXPECT_GE(mix::steps_used(pcm, kBigBangFreq, t, t + 0.25), 24) << "at " << t << " s";
}

// The chord is there at once: from its first sound to within 3 dB of its loudest in under 0.2 s.
TEST_F(EndOfMatchSound, FinalScoresAttackQuickly) {
    const mix::Pcm pcm = wav("target");
    const std::vector<double> x = played(pcm, kTargetFreq);
    EXPECT_LT(mix::attack_s(x, 0, played_s(pcm, kTargetFreq), 0.02), 0.2);
}

// The mix copies Allegro's arithmetic, which a capture of the real game matched sample for
// sample; these pin the figures that comparison rests on.
TEST(MixRenderer, AFullScaleEffectComesOutAtTheMixersLevelsForVolume128) {
    mix::Pcm pcm;
    pcm.rate = 22050;
    pcm.samples.assign(100, 32767);
    const mix::Mix m = mix::render_mix({mix::effect(pcm, 1000)}, 0.01);
    EXPECT_EQ(m.left[0], 127 * 56);  // level 7 of 32
    EXPECT_EQ(m.right[0], 127 * 64); // level 8 of 32
    EXPECT_EQ(m.clipped, 0);
}

TEST(MixRenderer, PlaysAtTheMixersWholeStepNotTheExactRate) {
    mix::Pcm pcm;
    pcm.rate = 22050;
    pcm.samples.assign(5100, 10000);
    // 400/1000 of 22050 Hz steps 51/256 of a sample per output sample, not 51.2.
    const mix::Mix m = mix::render_mix({mix::effect(pcm, 400)}, 1.0);
    const auto sounding = std::count_if(m.left.begin(), m.left.end(), [](int16_t s) { return s; });
    EXPECT_EQ(sounding, 25600);
}

TEST(MixRenderer, AFullScaleSineReadsMinus3DbAAt1KHz) {
    std::vector<double> x(mix::kOutputRate);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(2 * M_PI * 1000.0 * i / mix::kOutputRate);
    EXPECT_NEAR(mix::level_dba(x, 0, 1), -3.01, 0.05);
    EXPECT_NEAR(mix::median_hz(x, 0, 1), 1000.0, 2.0);
}

TEST(MixRenderer, TheMusicStreamAndThreeLoudEffectsClampInThe24BitSum) {
    mix::Pcm loud;
    loud.rate = 4000;
    loud.samples.assign(400, 32767);
    const mix::Voice fx = mix::effect(loud, 1000);
    const mix::Mix m = mix::render_mix({mix::music(loud), fx, fx, fx}, 0.05);
    // 127 * 2048 * (16 + 3 * 8) on the right passes 0x7FFFFF, so it clamps there.
    EXPECT_EQ(m.right[0], 32767);
    EXPECT_GT(m.clipped, 0);
}

} // namespace
