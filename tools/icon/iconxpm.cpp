// Writes the game's icon as a C header holding an XPM, for the window's icon: the game hands it
// to libXpm after the first frame of each display mode (shell/x_window.cpp). The header starts
// with the XPM marker, so image tools read it as an XPM file too.
//
//   pellmarsh_iconxpm <header> <size>   defines pellmarsh_icon_xpm[] at size x size pixels
#include "icon_art.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// XPM has no partial transparency: a pixel at least half covered keeps its colour, the rest
// are transparent, which is how X draws a window icon with a mask anyway.
constexpr int OPAQUE_FROM = 128;
constexpr char TRANSPARENT_KEY = ' ';
// Characters that need no escape inside a C string, the space kept for transparency.
constexpr char KEY_CHARACTERS[] = ".+@#$%&*=-;:>,<1234567890qwertyuiopasdfghjklzxcvbnm"
                                  "MNBVCXZLKJHGFDSAPOIUYTREWQ!~^/()_`'][{}|";
constexpr int KEY_COUNT = sizeof KEY_CHARACTERS - 1;

struct Palette {
    std::map<uint32_t, std::string> keys; // 0xRRGGBB to the pixel's characters
    int width = 1;                        // characters per pixel

    std::string key_of(int index) const {
        std::string key;
        for (int i = 0; i < width; ++i, index /= KEY_COUNT)
            key += KEY_CHARACTERS[index % KEY_COUNT];
        return key;
    }
};

uint32_t rgb_at(const std::vector<uint8_t> &rgba, size_t pixel) {
    return static_cast<uint32_t>(rgba[pixel * 4]) << 16 | rgba[pixel * 4 + 1] << 8 |
           rgba[pixel * 4 + 2];
}

bool opaque(const std::vector<uint8_t> &rgba, size_t pixel) {
    return rgba[pixel * 4 + 3] >= OPAQUE_FROM;
}

// Colours in ascending order, so the same icon always gives the same text.
Palette make_palette(const std::vector<uint8_t> &rgba) {
    Palette palette;
    for (size_t p = 0; p < rgba.size() / 4; ++p) {
        if (opaque(rgba, p))
            palette.keys[rgb_at(rgba, p)];
    }
    for (size_t capacity = KEY_COUNT; capacity < palette.keys.size(); capacity *= KEY_COUNT)
        ++palette.width;
    int index = 0;
    for (auto &entry : palette.keys)
        entry.second = palette.key_of(index++);
    return palette;
}

bool write_header(FILE *f, int size, const std::vector<uint8_t> &rgba) {
    Palette palette = make_palette(rgba);
    std::string blank(palette.width, TRANSPARENT_KEY);
    std::fprintf(f, "/* XPM */\n/* The game's window icon, made by pellmarsh_iconxpm. */\n");
    std::fprintf(f, "static const char *pellmarsh_icon_xpm[] = {\n");
    std::fprintf(f, "\"%d %d %zu %d\",\n", size, size, palette.keys.size() + 1, palette.width);
    std::fprintf(f, "\"%s c None\",\n", blank.c_str());
    for (const auto &[rgb, key] : palette.keys)
        std::fprintf(f, "\"%s c #%06X\",\n", key.c_str(), static_cast<unsigned>(rgb));
    for (int y = 0; y < size; ++y) {
        std::string row;
        for (int x = 0; x < size; ++x) {
            size_t p = static_cast<size_t>(y) * size + x;
            row += opaque(rgba, p) ? palette.keys.at(rgb_at(rgba, p)) : blank;
        }
        std::fprintf(f, "\"%s\"%s\n", row.c_str(), y + 1 < size ? "," : "");
    }
    std::fprintf(f, "};\n");
    return !std::ferror(f);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <header> <size>\n", argv[0]);
        return 2;
    }
    int size = parse_size(argv[2]);
    if (!size) {
        std::fprintf(stderr, "pellmarsh_iconxpm: bad size %s\n", argv[2]);
        return 2;
    }
    FILE *f = std::fopen(argv[1], "w");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = write_header(f, size, draw_rgba(size));
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "pellmarsh_iconxpm: cannot write %s\n", argv[1]);
    return ok ? 0 : 1;
}
