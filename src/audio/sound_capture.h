// The game's sound mixed into memory instead of played: while a SoundCapture is taking, every
// play_music and play_sound the game makes is mixed here, through the card's own mixer
// arithmetic (SoftMixer) at the card's rate, from the samples and modules the game loaded. It
// takes only while a Taking lives, so that a screen driving an export between its own ticks
// keeps its own sounds on the card.
#pragma once

#include "audio/audio.h"
#include "audio/music_render.h"
#include "audio/soft_mixer.h"

#include <cstdint>
#include <memory>
#include <vector>

class SoundCapture : public AudioCapture {
  public:
    SoundCapture();
    SoundCapture(const SoundCapture &) = delete;
    SoundCapture &operator=(const SoundCapture &) = delete;

    // The game's sound goes to the capture while one lives, and back to the card after; one at
    // a time.
    class Taking {
      public:
        explicit Taking(SoundCapture &capture) { capture_audio(&capture); }
        ~Taking() { capture_audio(nullptr); }
        Taking(const Taking &) = delete;
        Taking &operator=(const Taking &) = delete;
    };

    // The next `frames` samples at MIXER_RATE, signed 16-bit stereo interleaved, of what the game
    // asked to play before this call.
    void mix(int16_t *stereo, size_t frames);

    // Called through the game's audio requests.
    void play_music(int index) override;
    void stop_music() override;
    void play_sound(int index, int freq) override;

  private:
    SoftMixer mixer;
    // Each effect as the mixer reads it, made on its first play.
    std::vector<std::vector<int16_t>> effects;
    // The track playing, rendered just ahead of the mixer, and how far it has played.
    std::unique_ptr<MusicRender> music;
    std::vector<int16_t> music_pcm;
    int music_voice = 0;
    size_t music_played = 0;
};
