// Writes every sound effect to <root>/wav and every music module to <root>/xm.
// Usage: pellmarsh_assetgen <root>
#include "effects.h"
#include "soundtrack.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Returns false after naming the path on stderr, so the caller only has to pick the exit status.
static bool write_file(const fs::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state and turns the write into nothing, so this
    // test catches it too.
    if (!out) {
        std::fprintf(stderr, "pellmarsh_assetgen: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

int main(int argc, char **argv) {
    // Status 2 means a wrong argument count; 1 means a directory or file error.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output root>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code ec;
    fs::create_directories(root / "wav", ec);
    fs::create_directories(root / "xm", ec);
    if (ec) {
        std::fprintf(stderr, "pellmarsh_assetgen: %s\n", ec.message().c_str());
        return 1;
    }
    // The first failed write ends the run, leaving earlier files on disk.
    for (const auto &e : make_effects())
        if (!write_file(root / "wav" / (e.name + ".wav"), encode_wav(e)))
            return 1;
    for (const auto &m : make_soundtrack())
        if (!write_file(root / "xm" / (m.name + ".xm"), m.bytes))
            return 1;
    return 0;
}
