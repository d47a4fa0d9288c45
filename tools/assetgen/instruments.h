// Instruments synthesised for the modules. Everything is voiced for the game's 4 kHz mono
// playback: whatever lies above 2 kHz would fold back into noise, so tones are built from
// harmonics that stay under 1.9 kHz and the drums are noise shaped below that.
#pragma once

#include "xm.h"

enum class Wave {
    Saw,    // every harmonic at 1/k: brassy lead, buzzing bass
    Square, // odd harmonics at 1/k, a trace of the even ones: hollow, reedy, and still more
            // than a sine where only the second harmonic fits under the band
    Pulse,  // 25% pulse: nasal, cuts through the mix
    Soft,   // every harmonic at 1/k^2: mellow, flute-like
    Organ,  // a few drawbar partials
    Triangle,
};

struct ToneDesign {
    Wave wave;
    XmEnvelope envelope;
    uint16_t fadeout;
    uint8_t vibrato_sweep, vibrato_depth, vibrato_rate;
};

// A looped single-cycle instrument with a sample for every note, or every few notes, between
// the lowest and highest notes it plays (XM note numbers): each sample gets as many harmonics
// as fit under 1.9 kHz at its top note, so every note keeps its overtones and none folds back.
XmInstrument tone_instrument(const std::string &name, const ToneDesign &d, int lowest, int highest);

enum class Drum { Kick, Snare, Hat, Cymbal };
// One-shot drum made from shaped noise (and a falling sine for the kick), played at C-4.
XmInstrument drum_instrument(const std::string &name, Drum d, uint32_t seed);

// Envelope presets, in ticks of the module's tempo.
XmEnvelope lead_envelope();
XmEnvelope pluck_envelope();
XmEnvelope bass_envelope();
XmEnvelope pad_envelope();
