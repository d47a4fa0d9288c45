// Turns a compact score into an XM module.
//
// A piece is a key, a tempo and a few four-bar sections. Each section names its chords by scale
// degree and writes its tunes in scale degrees too, so a line reads like sheet music and moves
// with the key:
//   melody   one character per step: 1-7 a scale degree, ^ / v before it an octave up / down,
//            # / b before it a semitone up / down, _ holds, . rests. The step length is the bar
//            divided evenly by the characters (| and spaces are ignored).
//   chords   one token per bar or two per bar: degree, with b before it for a major chord on
//            the flattened degree and M / m after it to force a major / minor third.
//   bass     a one-bar figure repeated over the chords: R root, F fifth, O octave, T third,
//            L fifth below, _ holds, . rests.
//   arp      a one-bar figure over the chord: 1 3 5 root third fifth, 8 root an octave up.
//   kick, snare, hat   one-bar grids of 16 steps; x hits, X hits hard.
#pragma once

#include "instruments.h"
#include "xm.h"

#include <string>
#include <vector>

namespace assetgen {

enum class Mode { Major, Minor, Dorian, Mixolydian };

struct Section {
    std::string chords;
    std::string melody;   // "" for none
    bool harmony = false; // double the tune a diatonic third below
    std::string bass;     // "" for none
    std::string arp;      // "" for none
    bool pad = true;
    std::string kick, snare, hat; // "" for none
    bool fill = false;            // snare roll over the last beat
    bool crash = false;           // cymbal on the downbeat
    int bars = 4;
};

struct Piece {
    std::string file;  // stem under xm/
    std::string title; // module name
    int tonic;         // MIDI note of the tune's tonic, e.g. 62 for D4
    Mode mode;
    int speed, bpm;
    int bass_low; // lowest MIDI note for bass roots
    ToneDesign lead, arp, bass, pad;
    std::vector<Section> sections;
    std::vector<int> order; // indices into sections
    int restart;            // order position to loop back to
    bool ends = false;      // stop after the last row instead of looping
    // Volume-column levels (0..64) of each part.
    int lead_vol = 40, harmony_vol = 24, arp_vol = 22, bass_vol = 46, pad_vol = 16;
    int kick_vol = 54, snare_vol = 42, hat_vol = 20;
};

XmModule compose(const Piece &p);

} // namespace assetgen
