// A music module rendered as the game's music player renders it: DUMB's Allegro glue asks for
// MUSIC_BUFFER_SAMPLES at a time, mono at MUSIC_RATE and MUSIC_VOLUME, pads a short render with
// silence, and goes silent once the module has ended.
#pragma once

#include "audio/sound_path.h"

#include <dumb.h>

#include <cstdint>
#include <vector>

// The glue plays its stream at full volume in the middle, whatever MUSIC_VOLUME it renders at.
constexpr int MUSIC_STREAM_VOLUME = 255;
constexpr int MUSIC_STREAM_PAN = 128;

class MusicRender {
  public:
    // nullptr renders silence.
    explicit MusicRender(DUH *duh);
    ~MusicRender();
    MusicRender(const MusicRender &) = delete;
    MusicRender &operator=(const MusicRender &) = delete;

    // Renders buffers onto the end of pcm until it holds at least `samples`.
    void render_until(std::vector<int16_t> &pcm, size_t samples);

  private:
    DUH_SIGRENDERER *renderer = nullptr;
};
