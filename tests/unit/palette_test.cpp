// The colour-blind safe palette against a simulation of colour blindness: the balls, both players
// and the black field stay apart for protanopes, deuteranopes and tritanopes, and every colour
// text is drawn in stands out from black. The same checks show that the usual colours fail them.
#include "support.h"

#include "shell/palette.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct Linear {
    double r, g, b;
};
struct Lab {
    double l, a, b;
};

// sRGB's transfer function, as IEC 61966-2-1 gives it.
double to_linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Linear linear(const Rgb &c) {
    return {to_linear(c.r), to_linear(c.g), to_linear(c.b)};
}

// Machado, Oliveira and Fernandes (2009), "A Physiologically-based Model for Simulation of Color
// Vision Deficiency", their table of matrices at severity 1.0, applied to linear RGB; what falls
// outside the gamut is clipped, as a display would show it.
enum Deficiency { PROTANOPIA, DEUTERANOPIA, TRITANOPIA, DEFICIENCIES };
const char *const DEFICIENCY_NAMES[DEFICIENCIES] = {"protanopia", "deuteranopia", "tritanopia"};
const double MACHADO[DEFICIENCIES][3][3] = {
    {{0.152286, 1.052583, -0.204868},
     {0.114503, 0.786281, 0.099216},
     {-0.003882, -0.048116, 1.051998}},
    {{0.367322, 0.860646, -0.227968},
     {0.280085, 0.672501, 0.047413},
     {-0.011820, 0.042940, 0.968881}},
    {{1.255528, -0.076749, -0.178779},
     {-0.078411, 0.930809, 0.147602},
     {0.004733, 0.691367, 0.303900}},
};

Linear seen_with(Deficiency d, const Linear &c) {
    const double in[3] = {c.r, c.g, c.b};
    double out[3];
    for (int row = 0; row < 3; ++row) {
        double v = 0;
        for (int col = 0; col < 3; ++col)
            v += MACHADO[d][row][col] * in[col];
        out[row] = std::clamp(v, 0.0, 1.0);
    }
    return {out[0], out[1], out[2]};
}

// CIE L*a*b* of linear sRGB under the D65 white (the sRGB matrix of IEC 61966-2-1).
Lab lab(const Linear &c) {
    const double x = 0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b;
    const double y = 0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b;
    const double z = 0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b;
    auto f = [](double t) {
        constexpr double delta = 6.0 / 29.0;
        return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
    };
    const double fx = f(x / 0.95047), fy = f(y / 1.0), fz = f(z / 1.08883);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

double degrees(double radians) {
    return radians * 180.0 / M_PI;
}
double radians(double degrees) {
    return degrees * M_PI / 180.0;
}

// CIEDE2000, as Sharma, Wu and Dalal (2005) set it out, with kL = kC = kH = 1.
double ciede2000(const Lab &one, const Lab &two) {
    const double c1 = std::hypot(one.a, one.b), c2 = std::hypot(two.a, two.b);
    const double c_mean7 = std::pow((c1 + c2) / 2, 7);
    const double g = 0.5 * (1 - std::sqrt(c_mean7 / (c_mean7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * one.a, a2 = (1 + g) * two.a;
    const double cp1 = std::hypot(a1, one.b), cp2 = std::hypot(a2, two.b);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(one.b, a1), h2 = hue(two.b, a2);
    const double dl = two.l - one.l, dc = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dhh = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));
    const double l_mean = (one.l + two.l) / 2, cp_mean = (cp1 + cp2) / 2;
    double h_mean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::fabs(h1 - h2) <= 180)
            h_mean = (h1 + h2) / 2;
        else
            h_mean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t =
        1 - 0.17 * std::cos(radians(h_mean - 30)) + 0.24 * std::cos(radians(2 * h_mean)) +
        0.32 * std::cos(radians(3 * h_mean + 6)) - 0.20 * std::cos(radians(4 * h_mean - 63));
    const double d_theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
    const double cp_mean7 = std::pow(cp_mean, 7);
    const double rc = 2 * std::sqrt(cp_mean7 / (cp_mean7 + std::pow(25.0, 7)));
    const double sl =
        1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
    const double sc = 1 + 0.045 * cp_mean;
    const double sh = 1 + 0.015 * cp_mean * t;
    const double rt = -std::sin(radians(2 * d_theta)) * rc;
    return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dhh / sh, 2) +
                     rt * (dc / sc) * (dhh / sh));
}

// WCAG 2's contrast ratio of a colour against black.
double contrast_on_black(const Rgb &c) {
    const Linear l = linear(c);
    const double luminance = 0.2126 * l.r + 0.7152 * l.g + 0.0722 * l.b;
    return (luminance + 0.05) / 0.05;
}

struct Closest {
    double difference = 1e9;
    std::string pair;
};

struct Shown {
    const char *name;
    Rgb colour;
    // Two shades of one player's own need not stand apart: -1 for what is nobody's.
    int owner;
};

// The two of these that come closest under any deficiency.
Closest closest_pair(const std::vector<Shown> &shown) {
    Closest closest;
    for (int d = 0; d < DEFICIENCIES; ++d)
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                if (shown[i].owner >= 0 && shown[i].owner == shown[j].owner)
                    continue;
                const auto seen = [d](const Rgb &c) {
                    return lab(seen_with(static_cast<Deficiency>(d), linear(c)));
                };
                const double e = ciede2000(seen(shown[i].colour), seen(shown[j].colour));
                if (e < closest.difference)
                    closest = {e, std::string(shown[i].name) + " and " + shown[j].name + ", " +
                                      DEFICIENCY_NAMES[d]};
            }
    return closest;
}

// The balls, both players and the field.
std::vector<Shown> field_colours(const Palette &p) {
    return {{"ball", p.ball, -1},
            {"player 1", p.player[0], 0},
            {"player 2", p.player[1], 1},
            {"field", {0, 0, 0}, -1}};
}

// Every colour the game writes text in on black.
std::vector<Rgb> text_colours(const Palette &p) {
    return {{255, 255, 255}, p.player[0], p.player[1], p.quiet_text, p.note_text};
}

double lowest_text_contrast(const Palette &p) {
    double lowest = 1e9;
    for (const Rgb &c : text_colours(p))
        lowest = std::min(lowest, contrast_on_black(c));
    return lowest;
}

} // namespace

// The pairs Sharma, Wu and Dalal publish with their formulation, among them the ones that catch
// the usual slips: the hue's mean across 0 degrees, a colour with no chroma, a hue turning round.
TEST(ColourDifferenceTest, CiedeTwoThousandGivesThePublishedDifferences) {
    const struct {
        Lab one, two;
        double difference;
    } pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const auto &p : pairs) {
        EXPECT_NEAR(ciede2000(p.one, p.two), p.difference, 5e-5);
        EXPECT_NEAR(ciede2000(p.two, p.one), p.difference, 5e-5) << "either way round";
    }
}

TEST(PaletteTest, TheUsualColoursRunTogetherForADeuteranopeAndTheBlueTextIsFaint) {
    const Palette &usual = palette_of(PaletteKind::Usual);
    const Closest closest = closest_pair(field_colours(usual));
    EXPECT_NEAR(closest.difference, 19.4, 0.05);
    EXPECT_EQ(closest.pair, "ball and player 1, deuteranopia");
    EXPECT_NEAR(lowest_text_contrast(usual), 2.44, 0.005) << "the blue of player 2";
}

TEST(PaletteTest, TheColourBlindSafeColoursStayApartAndEveryTextStandsOutFromBlack) {
    const Palette &safe = palette_of(PaletteKind::ColourBlindSafe);
    const Closest closest = closest_pair(field_colours(safe));
    EXPECT_GE(closest.difference, 30.0) << closest.pair;
    EXPECT_GE(lowest_text_contrast(safe), 4.5);
}

// A player standing in its own goal turns lighter, and still stands apart from the balls, the
// field and the other player in either of its shades.
TEST(PaletteTest, TheColourBlindSafeLighterShadesStayApartToo) {
    const Palette &safe = palette_of(PaletteKind::ColourBlindSafe);
    std::vector<Shown> shown = field_colours(safe);
    shown.push_back({"player 1 in its goal", safe.player_lit[0], 0});
    shown.push_back({"player 2 in its goal", safe.player_lit[1], 1});
    const Closest closest = closest_pair(shown);
    EXPECT_GE(closest.difference, 30.0) << closest.pair;
}

// The game draws with the palette in use, the lighter shades and the quiet texts included, and
// a new palette takes effect at once.
TEST_F(GameTest, TheColoursAreMadeFromThePaletteInUse) {
    for (PaletteKind kind : {PaletteKind::ColourBlindSafe, PaletteKind::Usual}) {
        use_palette(kind);
        const Palette &p = palette_of(kind);
        EXPECT_EQ(col_red, makecol(p.ball.r, p.ball.g, p.ball.b));
        EXPECT_EQ(col_green, makecol(p.player[0].r, p.player[0].g, p.player[0].b));
        EXPECT_EQ(col_blue, makecol(p.player[1].r, p.player[1].g, p.player[1].b));
        EXPECT_EQ(col_player_lit[1],
                  makecol(p.player_lit[1].r, p.player_lit[1].g, p.player_lit[1].b));
        EXPECT_EQ(col_quiet_text, makecol(p.quiet_text.r, p.quiet_text.g, p.quiet_text.b));
        EXPECT_EQ(palette_in_use(), kind);
    }
}
