#include "audio/music_render.h"

MusicRender::MusicRender(DUH *duh) {
    if (duh)
        renderer = duh_start_sigrenderer(duh, 0, MUSIC_CHANNELS, 0);
}

MusicRender::~MusicRender() {
    if (renderer)
        duh_end_sigrenderer(renderer);
}

void MusicRender::render_until(std::vector<int16_t> &pcm, size_t samples) {
    while (pcm.size() < samples) {
        const size_t at = pcm.size();
        pcm.resize(at + MUSIC_BUFFER_SAMPLES, 0);
        // The zeros already there stand for the glue's padding of a short render.
        if (renderer)
            duh_render(renderer, 16, 0, MUSIC_VOLUME, 65536.0f / MUSIC_RATE, MUSIC_BUFFER_SAMPLES,
                       &pcm[at]);
    }
}
