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
//   kick, snare, hat   one-bar grids of 16 steps; x hits, X hits hard, o is a ghost note.
// The tune leans on the metre through the volume column, and a part a section leaves out is
// released on its first row.
#pragma once

#include "instruments.h"
#include "xm.h"

#include <string>
#include <vector>

enum class Mode { Major, Minor, Dorian, Mixolydian };

struct Section {
    std::string chords;
    std::string melody;   // "" for none
    bool harmony = false; // shadow the tune with the chord tone under it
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
    // Volume-column levels (0..64) of each part. The game renders at a fixed, low gain, so the
    // parts sit near the top of the column and the balance comes from what is left out; a
    // piece's peak (DUMB at 4 kHz, volume 0.2) belongs near -9 dBFS, where it uses half of the
    // mixer's 8 bits and still leaves the effects room.
    int lead_vol = 58, harmony_vol = 48, arp_vol = 48, bass_vol = 64, pad_vol = 32;
    int kick_vol = 64, snare_vol = 64, hat_vol = 44;
    int pad_octave = 0; // -1: the pad an octave lower, where it fills more than it is heard
};

XmModule compose(const Piece &p);
