#include "audio/sound_capture.h"

namespace {

// A loaded Allegro sample as the mixer reads it, its first channel if it has two. Allegro keeps
// samples unsigned; the mixer reads their top 8 bits either way.
std::vector<int16_t> pcm_of(const SAMPLE *sample) {
    std::vector<int16_t> pcm(sample->len);
    const unsigned long stride = sample->stereo ? 2 : 1;
    for (unsigned long i = 0; i < sample->len; ++i)
        pcm[i] = sample->bits == 8
                     ? static_cast<int16_t>(
                           (static_cast<const uint8_t *>(sample->data)[i * stride] - 128) * 256)
                     : static_cast<int16_t>(
                           static_cast<const uint16_t *>(sample->data)[i * stride] - 32768);
    return pcm;
}

} // namespace

SoundCapture::SoundCapture() : effects(SOUND_SLOTS) {}

void SoundCapture::stop_music() {
    mixer.stop(music_voice);
    music_voice = 0;
    music.reset();
}

void SoundCapture::play_music(int index) {
    stop_music();
    music = std::make_unique<MusicRender>(music_table[index]);
    music_pcm.clear();
    music_played = 0;
    music->render_until(music_pcm, 1);
    music_voice = mixer.play({&music_pcm, MUSIC_RATE}, 1000, MUSIC_STREAM_VOLUME, MUSIC_STREAM_PAN);
}

void SoundCapture::play_sound(int index, int freq) {
    const SAMPLE *sample = sample_table[index];
    if (!sample)
        return;
    if (effects[index].empty())
        effects[index] = pcm_of(sample);
    mixer.play({&effects[index], sample->freq}, freq, SOUND_VOLUME, SOUND_PAN);
}

void SoundCapture::mix(int16_t *stereo, size_t frames) {
    // The track is rendered a little past what these frames reach; the mixer steps through it
    // no faster than its rate.
    if (music) {
        music_played += frames;
        music->render_until(music_pcm, music_played * MUSIC_RATE / MIXER_RATE + 2);
    }
    mixer.mix(stereo, frames);
}
