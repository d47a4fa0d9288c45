#include "instruments.h"

#include "dsp.h"

#include <cmath>

namespace {

constexpr int CYCLE = 64;
constexpr double BAND_TOP = 1900.0;
constexpr int MAX_SAMPLES = 16; // an XM instrument holds at most this many

double harmonic(Wave w, int k) {
    switch (w) {
    case Wave::Saw:
        return 1.0 / k;
    case Wave::Square:
        return k % 2 ? 1.0 / k : 0.25 / k;
    case Wave::Pulse:
        return sine(k / 8.0) / k;
    case Wave::Soft:
        return 1.0 / (k * k);
    case Wave::Organ: {
        static const double bars[] = {1.0, 0.6, 0.4, 0.0, 0.25, 0.0, 0.0, 0.15};
        return k <= 8 ? bars[k - 1] : 0.0;
    }
    case Wave::Triangle:
        return k % 2 ? (k % 4 == 1 ? 1.0 : -1.0) / (k * k) : 0.0;
    }
    return 0.0;
}

// XM note 49 is C-4, MIDI 60.
double xm_note_hz(int xm_note) {
    return midi_hz(xm_note + 11);
}

std::vector<int16_t> cycle(Wave w, int harmonics) {
    std::vector<double> v(CYCLE, 0.0);
    double top = 0.0;
    for (int i = 0; i < CYCLE; ++i) {
        for (int k = 1; k <= harmonics; ++k)
            v[i] += harmonic(w, k) * sine(static_cast<double>(k * i) / CYCLE);
        top = std::fabs(v[i]) > top ? std::fabs(v[i]) : top;
    }
    // Full scale: the volume column can only turn a sample down, and the game's gain is low.
    std::vector<int16_t> out(CYCLE);
    for (int i = 0; i < CYCLE; ++i)
        out[i] = quantise(v[i] / top);
    return out;
}

} // namespace

XmInstrument tone_instrument(const std::string &name, const ToneDesign &d, int lowest,
                             int highest) {
    XmInstrument in;
    in.name = name;
    in.volume = d.envelope;
    in.fadeout = d.fadeout;
    in.vibrato_sweep = d.vibrato_sweep;
    in.vibrato_depth = d.vibrato_depth;
    in.vibrato_rate = d.vibrato_rate;
    // As few notes to a sample as the format's sixteen samples allow: each sample's band is
    // set by its top note, so the fewer notes it spans, the less its lower notes lose.
    const int span = highest - lowest + 1;
    const int per_sample = (span + MAX_SAMPLES - 1) / MAX_SAMPLES;
    for (int bottom = lowest; bottom <= highest; bottom += per_sample) {
        const int top_note = bottom + per_sample - 1;
        int harmonics = static_cast<int>(BAND_TOP / xm_note_hz(top_note));
        harmonics = harmonics < 1 ? 1 : (harmonics > CYCLE / 2 - 1 ? CYCLE / 2 - 1 : harmonics);
        XmSample s;
        s.name = name + " " + std::to_string(bottom);
        s.data = cycle(d.wave, harmonics);
        s.loop_start = 0;
        s.loop_length = CYCLE;
        // 64 frames a cycle played at 2 x 8363 Hz on C-4 gives 261.3 Hz; two 128ths of a
        // semitone sharper is middle C.
        s.relative_note = 12;
        s.finetune = 2;
        const int index = static_cast<int>(in.samples.size());
        in.samples.push_back(s);
        for (int n = bottom; n <= top_note && n <= 96; ++n)
            in.note_to_sample[n - 1] = static_cast<uint8_t>(index);
    }
    // Notes outside the planned range use the nearest sample.
    for (int n = 1; n < lowest; ++n)
        in.note_to_sample[n - 1] = 0;
    const int past = lowest + static_cast<int>(in.samples.size()) * per_sample;
    for (int n = past; n <= 96; ++n)
        in.note_to_sample[n - 1] = static_cast<uint8_t>(in.samples.size() - 1);
    return in;
}

XmInstrument drum_instrument(const std::string &name, Drum d, uint32_t seed) {
    // Written at half of 8363 Hz and played an octave down from C-4, so the sample simply holds
    // nothing above 2.09 kHz: the noise is white up to the band the game can play, no further.
    const double rate = 4181.5;
    double seconds = d == Drum::Kick ? 0.30 : d == Drum::Snare ? 0.25 : d == Drum::Hat ? 0.07 : 0.7;
    const size_t n = static_cast<size_t>(seconds * rate);
    XorShift32 rng(seed);
    const double dark = one_pole(d == Drum::Kick ? 300.0 : 900.0, rate);
    double low = 0.0, phase = 0.0;
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        double noise = rng.bipolar();
        low += dark * (noise - low);
        double x = 0.0;
        switch (d) {
        case Drum::Kick: {
            double hz = 48.0 + 100.0 * expo(-t / 0.035);
            phase += hz / rate;
            x = sine(phase) * expo(-t / 0.11) + 0.6 * low * expo(-t / 0.006);
            break;
        }
        case Drum::Snare:
            phase += 185.0 / rate;
            x = 0.6 * sine(phase) * expo(-t / 0.04) + 0.8 * noise * expo(-t / 0.075);
            break;
        case Drum::Hat: // the high half of the noise, short
            x = (noise - low) * expo(-t / 0.02);
            break;
        case Drum::Cymbal:
            x = (noise - low) * expo(-t / 0.22);
            break;
        }
        v[i] = x;
    }
    double top = 0.0;
    for (double x : v)
        top = std::fabs(x) > top ? std::fabs(x) : top;
    XmSample s;
    s.name = name;
    s.relative_note = -12;
    s.data.resize(n);
    const size_t fade_in = 4, fade_out = n / 8;
    for (size_t i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < fade_in)
            g = static_cast<double>(i) / fade_in;
        if (n - 1 - i < fade_out)
            g = static_cast<double>(n - 1 - i) / fade_out;
        s.data[i] = quantise(v[i] / top * g);
    }
    XmInstrument in;
    in.name = name;
    in.samples.push_back(s);
    return in;
}

XmEnvelope lead_envelope() {
    return {{{0, 0}, {2, 64}, {8, 62}, {24, 60}, {34, 0}}, 3};
}
XmEnvelope pluck_envelope() {
    return {{{0, 64}, {3, 44}, {12, 22}, {30, 0}}, -1};
}
XmEnvelope bass_envelope() {
    return {{{0, 0}, {1, 64}, {6, 62}, {20, 60}, {26, 0}}, 3};
}
XmEnvelope pad_envelope() {
    return {{{0, 0}, {20, 54}, {40, 64}, {70, 0}}, 2};
}
