// The sound effects as the game loads them: through Allegro's load_sample.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace {

struct EffectDesign {
    const char *name;
    double ms;      // length at the file's own rate
    double peak_db; // peak level, dB below full scale
};

// What each effect was designed to be; the game's menu sounds must stay under 150 ms.
const EffectDesign EFFECTS[] = {
    {"blip", 90, -1},
    {"select", 50, -3},
    {"die", 800, -1},
    {"hitboss", 400, -1},
    {"lethalexplosion", 1200, -1},
    {"nonlethalhit", 180, -3},
    {"target", 600, -1},
    {"bigbang", 1000, -1},
    {"bigbang2", 2400, -1},
    {"laser", 300, -2},
    {"targeton", 240, -2},
};

// Test names and failure messages show the effect, not the struct's bytes.
void PrintTo(const EffectDesign &d, std::ostream *os) {
    *os << d.name;
}

class Effect : public ::testing::TestWithParam<EffectDesign> {
  protected:
    static void SetUpTestSuite() {
        // Allegro without a display or sound card is enough to load samples.
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    }
    void SetUp() override {
        std::string path = std::string(PELLMARSH_SOURCE_DIR) + "/wav/" + GetParam().name + ".wav";
        sample = load_sample(path.c_str());
        ASSERT_NE(sample, nullptr) << path;
    }
    void TearDown() override {
        if (sample)
            destroy_sample(sample);
    }
    // Allegro keeps 16-bit samples unsigned, centred on 0x8000.
    int at(unsigned long i) const {
        return static_cast<int>(static_cast<const uint16_t *>(sample->data)[i]) - 0x8000;
    }
    SAMPLE *sample = nullptr;
};

TEST_P(Effect, LoadsAsMono16BitAtItsDesignedLengthAndPeak) {
    EXPECT_EQ(sample->bits, 16);
    EXPECT_EQ(sample->stereo, 0);
    EXPECT_EQ(sample->freq, 22050);
    EXPECT_NEAR(sample->len * 1000.0 / sample->freq, GetParam().ms, 1.0);
    int peak = 0;
    for (unsigned long i = 0; i < sample->len; ++i)
        peak = std::max(peak, std::abs(at(i)));
    EXPECT_NEAR(20.0 * std::log10(peak / 32767.0), GetParam().peak_db, 0.1);
}

TEST_P(Effect, StartsAndEndsAtSilenceWithoutDcOffset) {
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(sample->len - 1), 0);
    // Faded in and out over milliseconds, not cut: the neighbours of the ends stay small.
    EXPECT_LT(std::abs(at(1)), 2000);
    EXPECT_LT(std::abs(at(sample->len - 2)), 2000);
    double sum = 0;
    for (unsigned long i = 0; i < sample->len; ++i)
        sum += at(i);
    EXPECT_LT(std::fabs(sum / sample->len), 0.002 * 32768);
}

INSTANTIATE_TEST_SUITE_P(AllEffects, Effect, ::testing::ValuesIn(EFFECTS),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
