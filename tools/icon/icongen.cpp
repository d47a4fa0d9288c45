// Writes the game's icon as PNG files at the sizes a desktop asks for, compressed by libpng at
// its highest level. Nothing in them depends on the time or the machine, so rebuilds give the
// same bytes.
//
//   pellmarsh_icongen <folder> <size>...   writes <folder>/pellmarsh-<size>.png for each size
#include "icon_art.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// libpng reports errors by longjmp, so nothing with a destructor may live in this frame.
bool write_png(FILE *f, int size, const std::vector<uint8_t> &rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, Z_BEST_COMPRESSION);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
        png_write_row(png, rgba.data() + static_cast<size_t>(y) * size * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_icon(const std::string &folder, int size) {
    std::vector<uint8_t> rgba = draw_rgba(size);
    std::string path = folder + "/pellmarsh-" + std::to_string(size) + ".png";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = write_png(f, size, rgba);
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "pellmarsh_icongen: cannot write %s\n", path.c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <size>...\n", argv[0]);
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        int size = parse_size(argv[i]);
        if (!size) {
            std::fprintf(stderr, "pellmarsh_icongen: bad size %s\n", argv[i]);
            return 2;
        }
        if (!write_icon(argv[1], size))
            return 1;
    }
    return 0;
}
