// The game's sound effects. Allegro plays them at their own rate, except `target` (one fifth)
// and `bigbang` (two fifths), which are therefore written five and two and a half times too
// high and too fast. Both end a match over the story music, so both are mastered hot: the
// mixer keeps only the top 8 bits of a sample and plays an effect at half the music stream's
// volume.
#include "effects.h"

#include "bytes.h"
#include "dsp.h"

#include <cmath>
#include <functional>
#include <initializer_list>

namespace {

constexpr int RATE = 22050;

double db(double decibels) {
    return expo(decibels / 20.0 * 2.302585092994046);
}

// Harmonics above 0.45 * rate are skipped so that sweeping tones never fold back into whistles.
class Osc {
  public:
    double tick(double hz, std::initializer_list<double> amps) {
        phase += hz / RATE;
        phase -= std::floor(phase);
        double sum = 0.0;
        int k = 1;
        for (double a : amps) {
            if (k * hz < 0.45 * RATE)
                sum += a * sine(k * phase);
            ++k;
        }
        return sum;
    }

  private:
    double phase = 0.0;
};

// Linear ramp from 0 to 1 over `len` seconds starting at `from`.
double ramp(double t, double from, double len) {
    double u = (t - from) / len;
    return u < 0 ? 0 : (u > 1 ? 1 : u);
}

// Removes DC, fades both ends to exactly zero (no click when the mixer starts or stops the
// voice) and scales to the designed peak.
std::vector<int16_t> finish(std::vector<double> x, double peak_db, double fade_in_s,
                            double fade_out_s) {
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= static_cast<double>(x.size());
    size_t n = x.size();
    size_t fin = static_cast<size_t>(fade_in_s * RATE) + 1;
    size_t fout = static_cast<size_t>(fade_out_s * RATE) + 1;
    for (size_t i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < fin)
            g = static_cast<double>(i) / fin;
        if (n - 1 - i < fout) {
            double h = static_cast<double>(n - 1 - i) / fout;
            g = g < h ? g : h;
        }
        x[i] = (x[i] - mean) * g;
    }
    double top = 0.0;
    for (double v : x)
        top = std::fabs(v) > top ? std::fabs(v) : top;
    double scale = db(peak_db) / top;
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = quantise(x[i] * scale);
    return out;
}

std::vector<double> render(double seconds, const std::function<double(double)> &f) {
    std::vector<double> x(static_cast<size_t>(seconds * RATE));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = f(static_cast<double>(i) / RATE);
    return x;
}

// Menu choice confirmed: a rising fourth, B5 to E6, bright but round.
std::vector<int16_t> blip() {
    Osc a;
    return finish(render(0.090,
                         [&](double t) {
                             if (t < 0.035)
                                 return a.tick(987.77, {1, 0, 0.25}) * expo(-t / 0.03);
                             return a.tick(1318.51, {1, 0, 0.25}) * expo(-(t - 0.035) / 0.04);
                         }),
                  -1.0, 0.002, 0.010);
}

// Cursor moved: one short, softer tick on D6, so it never masks the confirm blip.
std::vector<int16_t> select() {
    Osc a;
    return finish(render(0.050,
                         [&](double t) {
                             return a.tick(1174.66, {1, 0.35}) * expo(-t / 0.012);
                         }),
                  -3.0, 0.001, 0.008);
}

// What the mixer really does with play_sample's 200 and 400: it steps through a sample in
// whole 1/256ths of a sample per output sample at 44100 Hz, so it plays slightly flat.
constexpr double TARGET_SPEED = 25.0 / 256.0 * 44100.0 / RATE;   // 200/1000
constexpr double BIG_BANG_SPEED = 51.0 / 256.0 * 44100.0 / RATE; // 400/1000

// Soft saturation: linear near zero, flat at +-2/3 from 1 on. It makes a sound dense (loud for
// its peak) without the hard edges of clipping.
double saturate(double x) {
    if (x >= 1.0)
        return 2.0 / 3.0;
    if (x <= -1.0)
        return -2.0 / 3.0;
    return x - x * x * x / 3.0;
}

// Final scores, played at one fifth: after a rest that lets the time-up boom's front pass, a
// bright A major chord (A4 C#5 E5 A5 as heard) that is there within a tenth of a second,
// rings for a second and a half and dies away; slightly detuned pairs keep it alive.
std::vector<int16_t> target() {
    const double rest = 0.1, len = 0.5;
    const double played_hz[] = {440.0, 554.37, 659.26, 880.0};
    Osc lo[4], hi[4];
    std::vector<int16_t> chord =
        finish(render(len,
                      [&](double t) {
                          double env =
                              t < 0.012 ? t / 0.012 : (t < 0.3 ? 1.0 : expo(-(t - 0.3) / 0.07));
                          double s = 0.0;
                          for (int i = 0; i < 4; ++i) {
                              double hz = played_hz[i] / TARGET_SPEED;
                              s += lo[i].tick(hz * 0.9985, {1, 0.5, 0.33, 0.25}) +
                                   hi[i].tick(hz * 1.0015, {1, 0.5, 0.33, 0.25});
                          }
                          return saturate(0.35 * s) * env;
                      }),
               -1.0, 0.002, 0.030);
    std::vector<int16_t> out(static_cast<size_t>(rest * RATE), 0);
    out.insert(out.end(), chord.begin(), chord.end());
    return out;
}

// A low boom with rumbling, crackling noise behind it; the building block of the explosions.
struct Blast {
    double thump_from_hz, thump_to_hz, thump_fall_s, thump_decay_s;
    double noise_from_hz, noise_to_hz, noise_fall_s, noise_decay_s;
    double crackle;
    uint32_t seed;
};

std::vector<double> blast(const Blast &b, double seconds, double delay_s = 0.0) {
    XorShift32 rng(b.seed);
    Osc thump;
    Svf rumble, crackle_band;
    crackle_band.set(1800.0, RATE, 2.0);
    double wobble = 0.0;
    const double wobble_k = one_pole(6.0, RATE);
    return render(seconds, [&](double t) {
        if (t < delay_s)
            return 0.0;
        t -= delay_s;
        double hz = b.thump_to_hz + (b.thump_from_hz - b.thump_to_hz) * expo(-t / b.thump_fall_s);
        double boom = thump.tick(hz, {1, 0.3}) * expo(-t / b.thump_decay_s);
        double cut = b.noise_to_hz + (b.noise_from_hz - b.noise_to_hz) * expo(-t / b.noise_fall_s);
        rumble.set(cut, RATE, 0.8);
        rumble.run(rng.bipolar());
        // Slow random swells make the tail rumble instead of hiss evenly.
        wobble += wobble_k * (rng.bipolar() * 4.0 - wobble);
        double roar = 3.0 * rumble.low() * expo(-t / b.noise_decay_s) * (0.65 + 0.35 * wobble);
        double spark = (rng.next() % 97 == 0) ? rng.bipolar() : 0.0;
        crackle_band.run(spark * 8.0);
        double crack = crackle_band.band() * b.crackle * expo(-t / 0.3);
        return 0.8 * boom + roar + crack;
    });
}

// Match clock ran out, played at two fifths: a boom sinking from about 90 to 60 Hz under a
// roar of noise between 150 Hz and 2 kHz (as heard), both loudest in the first second. The
// roar holds on at a third of its strength, so the tail never sinks to the mixer's last steps
// before the sound ends.
std::vector<int16_t> bigbang() {
    XorShift32 rng(0xB16B00B5u);
    Osc thump;
    Svf crackle_band;
    crackle_band.set(2600.0, RATE, 2.0);
    double lp1 = 0.0, lp2 = 0.0, low = 0.0, wobble = 0.0;
    const double wobble_k = one_pole(8.0, RATE);
    const double low_k = one_pole(150.0 / BIG_BANG_SPEED, RATE);
    return finish(render(1.0,
                         [&](double t) {
                             double hz = (60.0 + 30.0 * expo(-t / 0.08)) / BIG_BANG_SPEED;
                             double boom = thump.tick(hz, {1, 0.5, 0.25}) * expo(-t / 0.3);
                             double cut = (600.0 + 1400.0 * expo(-t / 0.25)) / BIG_BANG_SPEED;
                             double k = one_pole(cut, RATE);
                             lp1 += k * (rng.bipolar() - lp1);
                             lp2 += k * (lp1 - lp2);
                             low += low_k * (lp2 - low);
                             wobble += wobble_k * (rng.bipolar() * 4.0 - wobble);
                             double env = 0.3 + 0.7 * expo(-t / 0.15);
                             double roar = 4.0 * (lp2 - low) * env * (0.75 + 0.25 * wobble);
                             double spark = (rng.next() % 97 == 0) ? rng.bipolar() : 0.0;
                             crackle_band.run(spark * 8.0);
                             double crack = 0.5 * crackle_band.band() * expo(-t / 0.3);
                             return saturate(2.0 * (boom + roar + crack));
                         }),
                  -1.0, 0.003, 0.100);
}

// The other big blast, at its own speed: two booms, the second bigger, then a long low roar.
std::vector<int16_t> bigbang2() {
    Blast first{140, 45, 0.10, 0.35, 1800, 200, 0.3, 0.5, 0.4, 0x5EED0002u};
    Blast second{120, 38, 0.15, 0.7, 1200, 110, 0.8, 1.0, 0.5, 0x5EED0003u};
    std::vector<double> a = blast(first, 2.4), b = blast(second, 2.4, 0.45);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = 0.7 * a[i] + b[i];
    return finish(a, -1.0, 0.003, 0.080);
}

std::vector<int16_t> lethalexplosion() {
    return finish(blast({150, 45, 0.08, 0.25, 6000, 250, 0.2, 0.35, 1.0, 0x1E7A1u}, 1.2), -1.0,
                  0.002, 0.060);
}

// A hit that does no lasting harm: a short dull thud.
std::vector<int16_t> nonlethalhit() {
    Osc body;
    XorShift32 rng(0x4E17u);
    double lp = 0.0;
    const double k = one_pole(2500.0, RATE);
    return finish(
        render(0.18,
               [&](double t) {
                   double hz = 110.0 + 110.0 * expo(-t / 0.03);
                   lp += k * (rng.bipolar() - lp);
                   return body.tick(hz, {1, 0.2}) * expo(-t / 0.05) + 0.6 * lp * expo(-t / 0.015);
               }),
        -3.0, 0.001, 0.020);
}

// Player dies: a hollow square tone sliding three octaves down with a nervous vibrato.
std::vector<int16_t> die() {
    Osc a;
    return finish(render(0.8,
                         [&](double t) {
                             double hz =
                                 880.0 * expo(-t * 2.0794415 / 0.7) * (1.0 + 0.03 * sine(14.0 * t));
                             double env = t < 0.5 ? 1.0 : expo(-(t - 0.5) / 0.12);
                             return a.tick(hz, {1, 0, 1.0 / 3, 0, 1.0 / 5, 0, 1.0 / 7}) * env;
                         }),
                  -1.0, 0.003, 0.030);
}

// Boss takes a hit: a metallic clang from inharmonic partials and a short scrape of noise.
std::vector<int16_t> hitboss() {
    static const double hz[] = {311.0, 528.0, 734.0, 1120.0, 1660.0};
    static const double amp[] = {1.0, 0.7, 0.5, 0.35, 0.25};
    static const double decay[] = {0.25, 0.18, 0.12, 0.08, 0.05};
    Osc partial[5];
    XorShift32 rng(0xB055u);
    Svf scrape;
    scrape.set(2500.0, RATE, 1.5);
    return finish(render(0.4,
                         [&](double t) {
                             double s = 0.0;
                             for (int i = 0; i < 5; ++i)
                                 s += amp[i] * partial[i].tick(hz[i], {1}) * expo(-t / decay[i]);
                             scrape.run(rng.bipolar());
                             return s + 0.8 * scrape.band() * expo(-t / 0.015);
                         }),
                  -1.0, 0.001, 0.030);
}

// A zap diving from 2.4 kHz to 300 Hz.
std::vector<int16_t> laser() {
    Osc a;
    return finish(render(0.3,
                         [&](double t) {
                             double hz = 300.0 + 2100.0 * expo(-t / 0.06);
                             return a.tick(hz, {1, 0.5, 0.33, 0.25, 0.2}) * expo(-t / 0.12);
                         }),
                  -2.0, 0.001, 0.020);
}

// Target locked on: two rising beeps, C6 then G6.
std::vector<int16_t> targeton() {
    Osc a;
    return finish(render(0.24,
                         [&](double t) {
                             if (t < 0.07)
                                 return a.tick(1046.5, {1, 0, 0.2}) * ramp(t, 0, 0.003) *
                                        (1 - ramp(t, 0.06, 0.01));
                             if (t < 0.10)
                                 return 0.0;
                             return a.tick(1567.98, {1, 0, 0.2}) * ramp(t, 0.10, 0.003);
                         }),
                  -2.0, 0.001, 0.020);
}

} // namespace

std::vector<Effect> make_effects() {
    return {
        {"blip", RATE, blip()},
        {"select", RATE, select()},
        {"die", RATE, die()},
        {"hitboss", RATE, hitboss()},
        {"lethalexplosion", RATE, lethalexplosion()},
        {"nonlethalhit", RATE, nonlethalhit()},
        {"target", RATE, target()},
        {"bigbang", RATE, bigbang()},
        {"bigbang2", RATE, bigbang2()},
        {"laser", RATE, laser()},
        {"targeton", RATE, targeton()},
    };
}

std::vector<uint8_t> encode_wav(const Effect &e) {
    const uint32_t data_bytes = static_cast<uint32_t>(e.samples.size() * 2);
    Bytes b;
    b.text("RIFF", 4);
    b.u32(36 + data_bytes);
    b.text("WAVE", 4);
    b.text("fmt ", 4);
    b.u32(16);
    b.u16(1); // PCM
    b.u16(1); // mono
    b.u32(static_cast<uint32_t>(e.rate));
    b.u32(static_cast<uint32_t>(e.rate) * 2);
    b.u16(2);  // block align
    b.u16(16); // bits
    b.text("data", 4);
    b.u32(data_bytes);
    for (int16_t s : e.samples)
        b.u16(static_cast<uint16_t>(s));
    return b.data();
}
