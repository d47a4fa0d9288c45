// The music modules as the game plays them: DUMB, one channel at 4 kHz, volume 0.2.
#include <dumb.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 4000;
constexpr float kVolume = 0.2f;

struct ModuleDesign {
    const char *name;
    double seconds; // until it loops back to its restart position, or (jingle) until it ends
    bool loops;
};

// Every theme runs at least 30 s before repeating (the title-menu calm 32 s, the match's story
// 40 s); the finish jingle is a 3 to 8 s fanfare that stops.
const ModuleDesign kModules[] = {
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
    size_t a = static_cast<size_t>(from_s * kRate), b = static_cast<size_t>(to_s * kRate);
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
        std::vector<short> pcm(static_cast<size_t>(seconds * kRate));
        DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 1, 0);
        long got = duh_render(sr, 16, 0, kVolume, 65536.0f / kRate, static_cast<long>(pcm.size()),
                              pcm.data());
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

TEST_P(Module, PlaysAudiblyFromTheStartAndNeverClips) {
    DUH *duh = dumb_load_xm_quick(path_of(GetParam()).c_str());
    ASSERT_NE(duh, nullptr);
    std::vector<short> pcm = render(duh, GetParam().seconds);
    unload_duh(duh);
    ASSERT_GE(pcm.size(), static_cast<size_t>(GetParam().seconds * kRate) - 32);
    EXPECT_GT(rms(pcm, 0.0, 0.25), 300.0) << "silent start";
    // No second of the piece drops out.
    for (double t = 0; t + 1 <= GetParam().seconds; t += 1)
        EXPECT_GT(rms(pcm, t, t + 1), 300.0) << "quiet at " << t << " s";
    short peak = 0;
    for (short s : pcm)
        peak = std::max<short>(peak, static_cast<short>(std::abs(s)));
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 3000);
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

// FastTracker II's own layout, which DUMB reads leniently: version 1.04, the 276-byte header
// and a restart position inside the order list.
TEST_P(Module, HasAnXm104HeaderWithARestartInsideTheOrders) {
    std::ifstream in(path_of(GetParam()), std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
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

INSTANTIATE_TEST_SUITE_P(AllModules, Module, ::testing::ValuesIn(kModules),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
