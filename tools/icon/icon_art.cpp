// Two goal rings, green and blue, with red balls on a black field, the way a match looks.
#include "icon_art.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Each icon pixel is the average of SUPERSAMPLE x SUPERSAMPLE samples: smooth edges from shapes
// that are each only in or out.
constexpr int SUPERSAMPLE = 4;
// The scene is laid out on a 100 x 100 grid, scaled to the icon.
constexpr double GRID = 100.0;

struct Colour {
    uint8_t r, g, b;
};
struct Ring {
    double x, y, radius;
    Colour colour;
};
struct Ball {
    double x, y;
};

// The game's own colours: green goal for player 1, blue for player 2, red balls.
constexpr Colour FIELD_COLOUR = {0, 0, 0};
constexpr Colour BALL_COLOUR = {255, 0, 0};
constexpr Ring RINGS[] = {{38, 40, 28, {0, 255, 0}}, {68, 68, 22, {0, 0, 255}}};
constexpr Ball BALLS[] = {{30, 34}, {44, 48}, {70, 70}, {80, 26}, {20, 78}};
constexpr double BALL_RADIUS = 7;
constexpr double RING_WIDTH = 3.5;
constexpr double CORNER_RADIUS = 14;

double squared_distance(double x, double y, double cx, double cy) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy);
}

// The field is a square with rounded corners: a point is on it when its distance from the
// square shrunk by the corner radius is at most that radius.
bool on_field(double x, double y) {
    double cx = std::clamp(x, CORNER_RADIUS, GRID - CORNER_RADIUS);
    double cy = std::clamp(y, CORNER_RADIUS, GRID - CORNER_RADIUS);
    return squared_distance(x, y, cx, cy) <= CORNER_RADIUS * CORNER_RADIUS;
}

class Scene {
  public:
    // Lines thinner than about one icon pixel vanish at 16 x 16, so a floor keeps them visible.
    explicit Scene(int size) : ring_width(std::max(RING_WIDTH, 1.4 * GRID / size)) {}

    // The colour at a point of the grid, or nothing where the icon is transparent.
    const Colour *at(double x, double y) const {
        const Colour *colour = on_field(x, y) ? &FIELD_COLOUR : nullptr;
        for (const Ring &ring : RINGS) {
            double d2 = squared_distance(x, y, ring.x, ring.y);
            double inner = ring.radius - ring_width;
            if (d2 <= ring.radius * ring.radius && d2 >= inner * inner)
                colour = &ring.colour;
        }
        for (const Ball &ball : BALLS) {
            if (squared_distance(x, y, ball.x, ball.y) <= BALL_RADIUS * BALL_RADIUS)
                colour = &BALL_COLOUR;
        }
        return colour;
    }

  private:
    double ring_width;
};

} // namespace

int parse_size(const char *text) {
    char *end = nullptr;
    long size = std::strtol(text, &end, 10);
    if (end == text || *end || size < MIN_SIZE || size > MAX_SIZE)
        return 0;
    return static_cast<int>(size);
}

std::vector<uint8_t> draw_rgba(int size) {
    Scene scene(size);
    const double step = GRID / (size * SUPERSAMPLE);
    constexpr int ALL = SUPERSAMPLE * SUPERSAMPLE;
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int r = 0, g = 0, b = 0, n = 0;
            for (int sy = 0; sy < SUPERSAMPLE; ++sy) {
                for (int sx = 0; sx < SUPERSAMPLE; ++sx) {
                    const Colour *c = scene.at((x * SUPERSAMPLE + sx + 0.5) * step,
                                               (y * SUPERSAMPLE + sy + 0.5) * step);
                    if (!c)
                        continue;
                    r += c->r;
                    g += c->g;
                    b += c->b;
                    ++n;
                }
            }
            out.push_back(static_cast<uint8_t>(n ? r / n : 0));
            out.push_back(static_cast<uint8_t>(n ? g / n : 0));
            out.push_back(static_cast<uint8_t>(n ? b / n : 0));
            out.push_back(static_cast<uint8_t>((n * 255 + ALL / 2) / ALL));
        }
    }
    return out;
}
