/*
 * Builds mono 16-bit sounds from WAV files or tracker modules, places them as voices in a stereo
 * mix at the output rate, and measures the result. A sound may pass through a gain, is wrapped in
 * a voice that only points at it, and goes through SoftMixer; the stereo result is averaged to
 * doubles before the level, attack and spectrum measurements. Those turn seconds into a sample
 * range and take one FFT over it. Peak, clipping and step counts read the 16-bit sound directly. A
 * sound must outlive the voices made from it.
 */
#include "mix.h"

#include "audio/music_render.h"

#include <dumb.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

static_assert(MUSIC_CHANNELS == 1, "the mix renders the music as one mono voice");

// Little-endian. The top byte is widened to unsigned before the shift, as 128 or more moved up 24
// bits would overflow an int. The caller must have checked that at + 3 lies inside b.
uint32_t le32(const std::vector<unsigned char> &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
unsigned le16(const std::vector<unsigned char> &b, size_t at) {
    return b[at] | b[at + 1] << 8;
}

MixPcm fail(std::string *error, const std::string &why) {
    if (error)
        *error = why;
    return {};
}

// The mixer's step per output sample, in 1/256 of a source sample.
constexpr int FIX_SHIFT = 8;
// Both divisions truncate, the rate first. A 22050 Hz sound at freq 1000 into 44100 Hz gives 22050
// * 256 / 44100 = 128, half a source sample per output sample.
long step_of(const MixPcm &pcm, int freq) {
    long hz = static_cast<long>(pcm.rate) * freq / 1000;
    return (hz << FIX_SHIFT) / MIX_OUTPUT_RATE;
}

// Rounds to the nearest output sample and clamps to 0..size. The sign is tested while the value is
// still a double, since converting a negative one to size_t is undefined.
size_t index_of(double s, size_t size) {
    double i = std::floor(s * MIX_OUTPUT_RATE + 0.5);
    return i <= 0 ? 0 : std::min(size, static_cast<size_t>(i));
}

// One-sided power spectrum of x[a..b), optionally through a Hann window; bin k is k/(b-a) of
// the output rate.
std::vector<double> power(const std::vector<double> &x, size_t a, size_t b, bool hann) {
    const size_t n = b - a;
    std::vector<double> in(n);
    for (size_t i = 0; i < n; ++i) {
        double w = hann ? 0.5 - 0.5 * std::cos(2 * M_PI * i / n) : 1.0;
        in[i] = x[a + i] * w;
    }
    // The spectrum of real input is symmetric, so FFTW returns just the n / 2 + 1 bins from 0 up
    // to half the rate.
    std::vector<fftw_complex> out(n / 2 + 1);
    // FFTW_ESTIMATE plans without trial transforms, so the input filled in above survives; a
    // measuring plan would overwrite it.
    fftw_plan plan =
        fftw_plan_dft_r2c_1d(static_cast<int>(n), in.data(), out.data(), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    std::vector<double> p(n / 2 + 1);
    for (size_t k = 0; k < p.size(); ++k) {
        double m = out[k][0] * out[k][0] + out[k][1] * out[k][1];
        // An inner bin also stands for its mirror at the negative frequency and counts twice. Bin
        // 0 has no mirror, nor has the last bin of an even n: for n = 4 only bin 1 is doubled, for
        // n = 5 bins 1 and 2.
        bool edge = k == 0 || (n % 2 == 0 && k == n / 2);
        p[k] = edge ? m : 2 * m;
    }
    return p;
}

// The A-weighting curve (IEC 61672) as a power ratio, 0 dB at 1 kHz.
double a_weight(double f) {
    const double f2 = f * f;
    const double num = 12194.0 * 12194.0 * f2 * f2;
    const double den = (f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                       (f2 + 12194.0 * 12194.0);
    // An amplitude ratio, squared below to weight power. At f = 0 it is 0, and the constants keep
    // the denominator above zero.
    const double ra = num / den;
    return ra * ra * 1.5848931924611136; // +2.00 dB
}

// Turns seconds into the half-open range a..b. It is false for fewer than two samples, which
// covers reversed ranges and ranges wholly outside the signal, and the callers then return their
// fallback value.
bool window(const std::vector<double> &x, double from_s, double to_s, size_t &a, size_t &b) {
    a = index_of(from_s, x.size());
    b = index_of(to_s, x.size());
    return b > a + 1;
}

double db_of_power(double p) {
    return p > 0 ? 10.0 * std::log10(p) : -200.0;
}

} // namespace

MixPcm mix_load_wav(const std::string &path, std::string *error) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(error, "cannot open " + path);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        return fail(error, path + " is not a RIFF WAVE file");
    int channels = 0, bits = 0;
    MixPcm pcm;
    // Walks the chunks, skipping the ones it does not know, and returns at the first data chunk.
    // The condition keeps the 8-byte chunk header inside the file before it is read.
    for (size_t at = 12; at + 8 <= b.size();) {
        const size_t len = le32(b, at + 4), body = at + 8;
        if (body + len > b.size())
            return fail(error, path + ": a chunk runs past the end");
        if (!std::memcmp(b.data() + at, "fmt ", 4) && len >= 16) {
            if (le16(b, body) != 1)
                return fail(error, path + " is not PCM");
            channels = static_cast<int>(le16(b, body + 2));
            pcm.rate = static_cast<int>(le32(b, body + 4));
            bits = static_cast<int>(le16(b, body + 14));
        } else if (!std::memcmp(b.data() + at, "data", 4)) {
            // channels is still 0 if no fmt chunk came before the data, so that order is refused
            // here too. Below, 8-bit values are centred and scaled: 0 becomes -32768, 128 becomes
            // 0 and 255 becomes 32512.
            if (channels != 1 || (bits != 8 && bits != 16))
                return fail(error, path + " is not mono 8 or 16-bit");
            // 8-bit WAV data is unsigned; the mixer reads the same top 8 bits either way.
            for (size_t i = 0; i + bits / 8 <= len; i += bits / 8)
                pcm.samples.push_back(bits == 8 ? static_cast<int16_t>((b[body + i] - 128) * 256)
                                                : static_cast<int16_t>(le16(b, body + i)));
            return pcm;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a chunk of 5 bytes
        // moves at on by 8 + 6.
        at = body + len + (len & 1);
    }
    return fail(error, path + " has no data");
}

MixPcm mix_render_module(const std::string &path, double seconds) {
    static bool registered = false;
    if (!registered) {
        dumb_register_stdfiles();
        registered = true;
    }
    DUH *duh = dumb_load_xm_quick(path.c_str());
    if (!duh)
        return {};
    MixPcm pcm;
    pcm.rate = MUSIC_RATE;
    const size_t samples = static_cast<size_t>(seconds * MUSIC_RATE);
    // The renderer is a temporary that is gone when this statement ends, before the module it was
    // built on is unloaded.
    MusicRender(duh).render_until(pcm.samples, samples);
    // Makes the length exact whatever the renderer produced: a surplus is cut, a shortfall filled
    // with silence.
    pcm.samples.resize(samples);
    unload_duh(duh);
    return pcm;
}

MixPcm mix_gain(const MixPcm &pcm, double db) {
    MixPcm out = pcm;
    // Decibels of amplitude, hence 20: +6 dB is a factor of about 1.995, so 20000 becomes 39905
    // and is held at 32767. The clamp comes before the cast, which would otherwise wrap.
    const double g = std::pow(10.0, db / 20.0);
    for (int16_t &s : out.samples)
        s = static_cast<int16_t>(std::clamp(std::lround(s * g), -32768L, 32767L));
    return out;
}

MixVoice mix_effect(const MixPcm &pcm, int freq, double start_s) {
    MixVoice v;
    v.pcm = &pcm;
    v.freq = freq;
    v.start_s = start_s;
    return v;
}

MixVoice mix_music(const MixPcm &render, double skip_s, double start_s) {
    MixVoice v;
    v.pcm = &render;
    v.volume = MIX_STREAM_VOLUME;
    v.pan = MIX_STREAM_PAN;
    v.start_s = start_s;
    v.skip_s = skip_s;
    return v;
}

Mix mix_render(const std::vector<MixVoice> &voices, double seconds) {
    const size_t n = static_cast<size_t>(seconds * MIX_OUTPUT_RATE);
    // The voices start in the order of their start, each at the output sample it falls on.
    std::vector<const MixVoice *> order;
    for (const MixVoice &v : voices)
        if (v.pcm && !v.pcm->samples.empty())
            order.push_back(&v);
    // Compares output samples, not seconds, so voices that fall on the same sample tie and keep
    // the order they were given in.
    std::stable_sort(order.begin(), order.end(), [n](const MixVoice *a, const MixVoice *b) {
        return index_of(a->start_s, n) < index_of(b->start_s, n);
    });
    SoftMixer mixer;
    std::vector<int16_t> out(2 * n);
    Mix m;
    size_t at = 0;
    for (const MixVoice *v : order) {
        // The sort ensures start >= at, which the unsigned start - at relies on. A voice due after
        // the end is clamped to n and adds nothing. With starts at 0 and 1 s of 3 s, the mixer
        // runs for 0, 44100 and 88200 frames.
        const size_t start = index_of(v->start_s, n);
        m.clipped += mixer.mix(out.data() + 2 * at, start - at);
        at = start;
        mixer.play({&v->pcm->samples, v->pcm->rate}, v->freq, v->volume, v->pan, v->skip_s);
    }
    m.clipped += mixer.mix(out.data() + 2 * at, n - at);
    m.left.resize(n);
    m.right.resize(n);
    for (size_t i = 0; i < n; ++i) {
        m.left[i] = out[2 * i];
        m.right[i] = out[2 * i + 1];
    }
    return m;
}

std::vector<double> mix_mono(const Mix &m) {
    std::vector<double> x(m.left.size());
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (m.left[i] + m.right[i]) / 65536.0;
    return x;
}

double mix_level_dba(const std::vector<double> &x, double from_s, double to_s) {
    size_t a, b;
    if (!window(x, from_s, to_s, a, b))
        return -200.0;
    // No Hann window here: its taper would lower the total power that the sum is meant to give.
    const std::vector<double> p = power(x, a, b, false);
    const double n = static_cast<double>(b - a);
    double sum = 0;
    for (size_t k = 1; k < p.size(); ++k)
        sum += p[k] * a_weight(k * MIX_OUTPUT_RATE / n);
    // Parseval: the mean square is the spectrum's sum over n squared.
    return db_of_power(sum / (n * n));
}

std::vector<double> mix_level_track(const std::vector<double> &x, double from_s, double to_s,
                                    double window_s) {
    std::vector<double> levels;
    // Only whole windows are measured: 0 to 1 s in steps of 0.3 s gives three. The 1e-9 keeps
    // rounding in t from losing the last one. window_s must be above 0 for t to advance.
    for (double t = from_s; t + window_s <= to_s + 1e-9; t += window_s)
        levels.push_back(mix_level_dba(x, t, t + window_s));
    return levels;
}

double mix_longest_lead(const std::vector<double> &a, const std::vector<double> &b, double from_s,
                        double to_s, double window_s, double margin_db) {
    const std::vector<double> la = mix_level_track(a, from_s, to_s, window_s);
    const std::vector<double> lb = mix_level_track(b, from_s, to_s, window_s);
    int run = 0, best = 0;
    for (size_t i = 0; i < la.size() && i < lb.size(); ++i) {
        // With a margin of 4, leads of 5, 7, 2 and 8 dB make runs of 1, 2, 0 and 1, so the best is
        // two windows.
        run = la[i] - lb[i] >= margin_db ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best * window_s;
}

double mix_attack_s(const std::vector<double> &x, double from_s, double to_s, double window_s) {
    const std::vector<double> track = mix_level_track(x, from_s, to_s, window_s);
    if (track.empty())
        return 0.0;
    const double loudest = *std::max_element(track.begin(), track.end());
    size_t first = 0;
    // Both searches stop at the loudest window at the latest, so neither needs a bounds check. For
    // -60, -45, -20, -10, -8 dB, first is 1 and full is 3: an attack of two windows.
    while (track[first] < loudest - 40)
        ++first;
    size_t full = first;
    while (track[full] < loudest - 3)
        ++full;
    return static_cast<double>(full - first) * window_s;
}

double mix_median_hz(const std::vector<double> &x, double from_s, double to_s) {
    size_t a, b;
    if (!window(x, from_s, to_s, a, b))
        return 0.0;
    // The Hann window limits how far a tone between two bins leaks into the others. Bins are the
    // output rate over the window's length apart, 10 Hz for 0.1 s.
    const std::vector<double> p = power(x, a, b, true);
    double total = 0;
    for (size_t k = 1; k < p.size(); ++k)
        total += p[k];
    double run = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        run += p[k];
        if (run >= total / 2)
            return k * static_cast<double>(MIX_OUTPUT_RATE) / (b - a);
    }
    return 0.0;
}

double mix_band_fraction(const std::vector<double> &x, double from_s, double to_s, double lo_hz,
                         double hi_hz) {
    size_t a, b;
    if (!window(x, from_s, to_s, a, b))
        return 0.0;
    const std::vector<double> p = power(x, a, b, true);
    double total = 0, in = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        const double f = k * static_cast<double>(MIX_OUTPUT_RATE) / (b - a);
        total += p[k];
        if (f >= lo_hz && f < hi_hz)
            in += p[k];
    }
    return total > 0 ? in / total : 0.0;
}

// Widening to int lets -32768 give a peak of 32768, exactly 0 dB.
double mix_peak_dbfs(const MixPcm &pcm) {
    int peak = 0;
    for (int16_t s : pcm.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak ? 20.0 * std::log10(peak / 32768.0) : -200.0;
}

long mix_clipped_samples(const MixPcm &pcm) {
    return std::count_if(pcm.samples.begin(), pcm.samples.end(),
                         [](int16_t s) { return s == 32767 || s == -32768; });
}

int mix_steps_used(const MixPcm &pcm, int freq, double from_s, double to_s) {
    const long diff = step_of(pcm, freq);
    const size_t n = pcm.samples.size();
    const auto at = [&](double s) {
        // Follows the mixer's truncated step rather than the exact rate, so the range matches what
        // is heard. With a step of 128, output second 1 is source sample 44100 * 128 / 256 =
        // 22050.
        double i = std::floor(s * MIX_OUTPUT_RATE) * diff / (1 << FIX_SHIFT);
        return i <= 0 ? size_t{0} : std::min(n, static_cast<size_t>(i));
    };
    int steps = 0;
    // The shift rounds down, so -1 already reaches step 1 while a positive sample needs 256.
    for (size_t i = at(from_s); i < at(to_s); ++i)
        steps = std::max(steps, std::abs(pcm.samples[i] >> 8));
    return steps;
}
