// The game loads every sound and module by name from its working directory, whatever lies
// there. A file that is empty, cut short, full of noise or a folder must leave its slot empty
// without taking the program down; the intact files must still load (so that the damaged cases
// prove something).
#include "audio/audio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Damage { None, Empty, FirstHalf, RandomBytes, Folder };

const char *damage_name(Damage d) {
    switch (d) {
    case Damage::None:
        return "Intact";
    case Damage::Empty:
        return "Empty";
    case Damage::FirstHalf:
        return "FirstHalf";
    case Damage::RandomBytes:
        return "RandomBytes";
    case Damage::Folder:
        return "Folder";
    }
    return "?";
}

std::vector<char> read_bytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path &p, const std::vector<char> &bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts at `to` the damaged form of the repository's asset `from`.
void place_damaged(const fs::path &from, const fs::path &to, Damage d, std::mt19937 &rng) {
    std::vector<char> bytes = read_bytes(from);
    ASSERT_FALSE(bytes.empty()) << from << " is missing; the game's assets come with the sources";
    switch (d) {
    case Damage::None:
        break;
    case Damage::Empty:
        bytes.clear();
        break;
    case Damage::FirstHalf:
        bytes.resize(bytes.size() / 2);
        break;
    case Damage::RandomBytes:
        for (char &b : bytes)
            b = static_cast<char>(rng() & 0xff);
        break;
    case Damage::Folder:
        fs::create_directory(to);
        return;
    }
    write_bytes(to, bytes);
}

class AssetLoads : public ::testing::TestWithParam<Damage> {
  protected:
    void SetUp() override {
        ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, std::atexit), 0);
        work = fs::temp_directory_path() /
               ("pellmarsh-loads-" + std::to_string(getpid()) + "-" + damage_name(GetParam()));
        fs::remove_all(work);
        fs::create_directories(work / "wav");
        fs::create_directories(work / "xm");
        std::mt19937 rng(20240611);
        const fs::path src = PELLMARSH_ASSET_ROOT;
        for (const char *f : SOUND_FILES)
            if (f && !fs::exists(work / f))
                place_damaged(src / f, work / f, GetParam(), rng);
        for (const char *f : MUSIC_FILES)
            if (!fs::exists(work / f))
                place_damaged(src / f, work / f, GetParam(), rng);
        old_dir = fs::current_path();
        fs::current_path(work);
    }
    void TearDown() override {
        fs::current_path(old_dir);
        fs::remove_all(work);
    }
    fs::path work;
    fs::path old_dir;
};

TEST_P(AssetLoads, EverySlotHoldsExactlyTheFilesThatAreIntact) {
    load_assets();
    const bool intact = GetParam() == Damage::None;
    for (int i = 0; i < SOUND_SLOTS; ++i)
        EXPECT_EQ(sample_table[i] != nullptr, intact && SOUND_FILES[i] != nullptr)
            << SOUND_FILES[i];
    for (int i = 0; i < MUSIC_SLOTS; ++i)
        EXPECT_EQ(music_table[i] != nullptr, intact) << MUSIC_FILES[i];
    // Asking for an empty slot must stay harmless too.
    play_music(MUS_CALM);
    feed_music();
    play_sound(SND_SELECT, 1000);
    stop_music();
}

INSTANTIATE_TEST_SUITE_P(Damages, AssetLoads,
                         ::testing::Values(Damage::None, Damage::Empty, Damage::FirstHalf,
                                           Damage::RandomBytes, Damage::Folder),
                         [](const auto &info) { return std::string(damage_name(info.param)); });

} // namespace
