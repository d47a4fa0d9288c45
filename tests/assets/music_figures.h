// What a listener would notice in a module, measured from its score and its render.
#pragma once

#include "xm_score.h"

#include <vector>

// The tune is the first channel that plays the instrument named "lead"; any other channel
// playing it is a harmony line.
int melody_channel(const Score &s);
std::vector<Note> melody(const Score &s);
std::vector<Note> harmony(const Score &s);

// Partials other than the fundamental that a lead note carries below 2 kHz, and above it
// (which the game's 4 kHz playback would fold back), each at least 40 dB under the fundamental.
struct Partials {
    int below = 0, above = 0;
};
Partials partials(const Score &s, const Note &n);

// Harmony notes held for a beat or more while another tone voice sounds a semitone (or a
// major seventh, or a minor ninth) away.
int harmony_clashes(const Score &s);

// Tone notes that sound on through a whole order entry: a voice left droning after its part
// stopped.
int drones(const Score &s);

// Share of the tune's notes that start between the beats.
double offbeat_share(const Score &s);

// What each order entry plays on the drums, or of the tune (empty where it has none), as
// comparable lists of (row in the entry, channel, note, volume).
enum class Part { Drums, Tune };
std::vector<std::vector<int>> entry_parts(const Score &s, Part part);
