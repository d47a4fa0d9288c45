// The committed wav/ and xm/ are exactly what the generator makes, so the sounds can always be
// rebuilt from code and nobody edits a binary by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are; a file that cannot be opened gives an empty vector.
std::vector<char> read_all(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> names_in(const fs::path &dir) {
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// The process id in the directory's name keeps test processes running at the same time apart.
// Removing the directory before the test as well as after clears what an interrupted run left
// under the same id.
class Regeneration : public ::testing::Test {
  protected:
    void SetUp() override {
        out = fs::temp_directory_path() / ("pellmarsh-assets-" + std::to_string(getpid()));
        fs::remove_all(out);
    }
    void TearDown() override { fs::remove_all(out); }
    fs::path out;
};

TEST_F(Regeneration, ReproducesEveryCommittedFileByteForByte) {
    const std::string cmd = std::string("\"") + PELLMARSH_ASSETGEN + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const fs::path src = PELLMARSH_SOURCE_DIR;
    for (const char *dir : {"wav", "xm"}) {
        // Comparing the sets of names catches a committed file the generator no longer makes,
        // which the loop over the generated names would miss.
        EXPECT_EQ(names_in(out / dir), names_in(src / dir)) << dir;
        for (const auto &name : names_in(out / dir))
            EXPECT_TRUE(read_all(out / dir / name) == read_all(src / dir / name))
                << dir << "/" << name << " differs from the generator's output";
    }
}

TEST_F(Regeneration, RefusesToRunWithoutAnOutputRoot) {
    const std::string cmd = std::string("\"") + PELLMARSH_ASSETGEN + "\" 2>/dev/null";
    int status = std::system(cmd.c_str());
    // The status from system is encoded, so the exit code means something only once the shell is
    // known to have exited normally.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(AssetBudget, AllSoundAndMusicTogetherStayUnderOneAndAHalfMegabytes) {
    const fs::path src = PELLMARSH_SOURCE_DIR;
    std::uintmax_t total = 0;
    size_t files = 0;
    for (const char *dir : {"wav", "xm"})
        for (const auto &e : fs::directory_iterator(src / dir)) {
            total += fs::file_size(e.path());
            ++files;
        }
    // The exact count stops the budget from passing because files are absent; it has to change
    // when a sound or a module is added or removed.
    EXPECT_EQ(files, 25u);
    EXPECT_LT(total, 1500000u);
}

} // namespace
