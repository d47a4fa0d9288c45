// Deterministic signal helpers shared by the effects and the instruments.
//
// Every byte the generator writes is committed and checked by a regeneration test, so nothing
// here may depend on the C library: rand() differs between libcs, and libm's sin/exp may round
// the last bit differently between versions and CPUs. Only +, -, *, / and floor are used, which
// IEEE 754 rounds identically everywhere.
#pragma once

#include <cstdint>
#include <vector>

constexpr double PI = 3.14159265358979323846;
constexpr double LN2 = 0.69314718055994530942;

class XorShift32 {
  public:
    explicit XorShift32(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uniform in [-1, 1).
    double bipolar() { return static_cast<double>(next() >> 8) / 8388608.0 - 1.0; }

  private:
    uint32_t state;
};

// sin(2*pi*cycles).
double sine(double cycles);
double expo(double x);
// Frequency ratio of n equal-tempered semitones.
inline double semitones(double n) {
    return expo(n * LN2 / 12.0);
}
// Frequency of a MIDI note number (69 = A 440 Hz).
inline double midi_hz(double note) {
    return 440.0 * semitones(note - 69.0);
}
// Coefficient of a one-pole low-pass with the given cutoff.
inline double one_pole(double cutoff_hz, double rate) {
    return 1.0 - expo(-2.0 * PI * cutoff_hz / rate);
}
int16_t quantise(double v); // [-1, 1] to 16 bits, rounded half up, clamped

// Chamberlin state-variable filter: cheap, stable for cutoffs well under rate/8, and it gives
// low-pass and band-pass at once, which is what shaped noise needs.
class Svf {
  public:
    void set(double cutoff_hz, double rate, double q) {
        if (cutoff_hz > rate / 8.0)
            cutoff_hz = rate / 8.0; // the Chamberlin loop turns unstable not far above this
        f = 2.0 * sine(cutoff_hz / (2.0 * rate));
        damp = 1.0 / q;
    }
    void run(double in) {
        lowpass += f * bandpass;
        double high = in - lowpass - damp * bandpass;
        bandpass += f * high;
    }
    double low() const { return lowpass; }
    double band() const { return bandpass; }

  private:
    double f = 0.1, damp = 1.0, lowpass = 0.0, bandpass = 0.0;
};
