// Draws the game's icon at the sizes a desktop asks for: two goal rings, green and blue, with
// red balls on a black field, the way a match looks. Allegro draws into memory bitmaps (no
// display needed); the PNG files are written here by hand, so the build needs no image library.
//
//   pellmarsh_icongen <folder> <size>...   writes <folder>/pellmarsh-<size>.png for each size
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each icon pixel is the average of SUPERSAMPLE x SUPERSAMPLE drawn pixels: smooth edges from
// the same plain circles the game draws.
constexpr int SUPERSAMPLE = 4;
// The scene is laid out on a 100 x 100 grid, scaled to the icon.
constexpr double GRID = 100.0;

struct Ring {
    double x, y, radius;
    int r, g, b;
};
struct Ball {
    double x, y;
};

// The game's own colours: green goal for player 1, blue for player 2, red balls.
constexpr Ring RINGS[] = {{38, 40, 28, 0, 255, 0}, {68, 68, 22, 0, 0, 255}};
constexpr Ball BALLS[] = {{30, 34}, {44, 48}, {70, 70}, {80, 26}, {20, 78}};
constexpr double BALL_RADIUS = 7;
constexpr double CORNER_RADIUS = 14;

class Canvas {
  public:
    explicit Canvas(int size) : size_(size), scale_(size * SUPERSAMPLE / GRID) {
        bmp_ = create_bitmap(size * SUPERSAMPLE, size * SUPERSAMPLE);
        clear_to_color(bmp_, bitmap_mask_color(bmp_));
    }
    ~Canvas() { destroy_bitmap(bmp_); }
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    int px(double grid) const { return static_cast<int>(grid * scale_ + 0.5); }

    // Lines thinner than about one icon pixel vanish at 16 x 16, so a floor keeps them visible.
    double line(double grid) const { return std::max(grid, 1.4 * GRID / size_); }

    void field() {
        int end = size_ * SUPERSAMPLE - 1;
        int c = px(CORNER_RADIUS);
        int black = makecol(0, 0, 0);
        rectfill(bmp_, c, 0, end - c, end, black);
        rectfill(bmp_, 0, c, end, end - c, black);
        circlefill(bmp_, c, c, c, black);
        circlefill(bmp_, end - c, c, c, black);
        circlefill(bmp_, c, end - c, c, black);
        circlefill(bmp_, end - c, end - c, c, black);
    }

    void ring(const Ring &ring) {
        // Plain concentric circles leave holes between them; testing each pixel's distance
        // from the centre gives a solid band.
        double outer = ring.radius * scale_;
        double inner = outer - line(3.5) * scale_;
        int colour = makecol(ring.r, ring.g, ring.b);
        for (int y = 0; y < bmp_->h; ++y) {
            for (int x = 0; x < bmp_->w; ++x) {
                double dx = x + 0.5 - ring.x * scale_, dy = y + 0.5 - ring.y * scale_;
                double d2 = dx * dx + dy * dy;
                if (d2 <= outer * outer && d2 >= inner * inner)
                    putpixel(bmp_, x, y, colour);
            }
        }
    }

    void ball(const Ball &ball) {
        circlefill(bmp_, px(ball.x), px(ball.y), px(BALL_RADIUS), makecol(255, 0, 0));
    }

    // Straight (not premultiplied) RGBA rows, top to bottom.
    std::vector<uint8_t> rgba() const {
        std::vector<uint8_t> out;
        out.reserve(static_cast<size_t>(size_) * size_ * 4);
        int mask = bitmap_mask_color(bmp_);
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                int r = 0, g = 0, b = 0, n = 0;
                for (int sy = 0; sy < SUPERSAMPLE; ++sy) {
                    for (int sx = 0; sx < SUPERSAMPLE; ++sx) {
                        int c = getpixel(bmp_, x * SUPERSAMPLE + sx, y * SUPERSAMPLE + sy);
                        if (c == mask)
                            continue;
                        r += getr(c);
                        g += getg(c);
                        b += getb(c);
                        ++n;
                    }
                }
                int all = SUPERSAMPLE * SUPERSAMPLE;
                out.push_back(static_cast<uint8_t>(n ? r / n : 0));
                out.push_back(static_cast<uint8_t>(n ? g / n : 0));
                out.push_back(static_cast<uint8_t>(n ? b / n : 0));
                out.push_back(static_cast<uint8_t>((n * 255 + all / 2) / all));
            }
        }
        return out;
    }

  private:
    int size_;
    double scale_;
    BITMAP *bmp_;
};

uint32_t crc32(const uint8_t *data, size_t n, uint32_t crc = 0) {
    static uint32_t table[256];
    if (!table[1]) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const std::vector<uint8_t> &data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void chunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &body) {
    put32(png, static_cast<uint32_t>(body.size()));
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32(png, crc32(png.data() + start, png.size() - start));
}

// A zlib stream of stored (uncompressed) deflate blocks: valid for every reader, and the
// package compresses the files anyway.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t> &raw) {
    std::vector<uint8_t> z = {0x78, 0x01};
    constexpr size_t BLOCK = 65535;
    size_t pos = 0;
    do {
        size_t n = std::min(BLOCK, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    put32(z, adler32(raw));
    return z;
}

std::vector<uint8_t> encode_png(int size, const std::vector<uint8_t> &rgba) {
    std::vector<uint8_t> raw;
    size_t row = static_cast<size_t>(size) * 4;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgba.begin() + y * row, rgba.begin() + (y + 1) * row);
    }
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(size));
    put32(header, static_cast<uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no interlace

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib_stored(raw));
    chunk(png, "IEND", {});
    return png;
}

bool write_icon(const std::string &folder, int size) {
    Canvas canvas(size);
    canvas.field();
    for (const Ring &r : RINGS)
        canvas.ring(r);
    for (const Ball &b : BALLS)
        canvas.ball(b);
    std::vector<uint8_t> png = encode_png(size, canvas.rgba());

    std::string path = folder + "/pellmarsh-" + std::to_string(size) + ".png";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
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
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "pellmarsh_icongen: %s\n", allegro_error);
        return 1;
    }
    set_color_depth(32);
    for (int i = 2; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "pellmarsh_icongen: bad size %s\n", argv[i]);
            return 2;
        }
        if (!write_icon(argv[1], size))
            return 1;
    }
    return 0;
}
END_OF_MAIN()
