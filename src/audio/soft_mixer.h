// Allegro's quality-0 mixer, copied into the game's own code so that the game's sound can be mixed
// where no sound card plays it: into a video, or in the tools that measure what the player
// hears. Its arithmetic is the library's, sample for sample: each voice's volume and pan become
// one of 32 levels a side, each sample's top 8 bits are scaled by its level into a 24-bit sum,
// and the sum is clamped and cut back to 16 bits. No interpolation: a voice steps through its
// sound in 1/256 of a sample per output sample, rounded down.
#pragma once

#include "audio/sound_path.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What Allegro's sound driver opens the card at, which the game never states: 44100 Hz, 16-bit
// stereo.
constexpr int MIXER_RATE = 44100;

// A mono sound, signed 16-bit, at its own rate. A voice reads `samples` as it plays, so a
// stream may grow while it does (the music is rendered a buffer at a time, just ahead).
struct MixerSound {
    const std::vector<int16_t> *samples = nullptr;
    int rate = 0;
};

class SoftMixer {
  public:
    // Starts a voice at the current output position, and gives its number for stop. freq is
    // play_sample's, in thousandths of the sound's own rate; skip_s is how far into the sound it
    // starts.
    int play(const MixerSound &sound, int freq, int volume, int pan, double skip_s = 0.0);
    // Silences the voice from the current output position on; a voice already over is no matter.
    void stop(int voice);
    // Mixes the next `frames` output samples of every voice, left and right interleaved; a voice
    // that reaches the end of its sound is dropped. Returns how many values were clamped.
    long mix(int16_t *stereo, size_t frames);
    bool silent() const { return voices.empty(); }

  private:
    struct Voice {
        MixerSound sound;
        int level[2];
        long step;
        long pos;
        int number;
    };
    std::vector<Voice> voices;
    int last_number = 0;
    std::vector<long> sum;
};
