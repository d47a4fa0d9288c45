/*
 * Mixes mono sounds into 16-bit stereo. play turns volume, pan and pitch into two levels and a
 * fixed-point step and adds a voice; each mix moves the voices on from where the last one left
 * them, adds them up, clamps the sums and drops the voices that have ended.
 */
#include "audio/soft_mixer.h"

#include <algorithm>

namespace {

// Rows of the mixer's volume table, not the player's volume steps of the same name in audio.h.
constexpr int VOLUME_LEVELS = 32;
constexpr int FIX_SHIFT = 8;    // the mixer's fixed-point sample position
constexpr int VOLUME_SCALE = 1; // set_volume_per_voice's default
constexpr long MAX24 = 0xFFFFFF;

static_assert(MIXER_QUALITY == 0, "the soft mixer copies Allegro's quality-0 mixer and no other");

// The two sides of a voice as table rows, as update_mixer_volume works them out.
void table_levels(int volume, int pan, int level[2]) {
    // Volume 128 at pan 128 comes to 16383 and 16512 after the next two lines, so levels 7 and 8:
    // the middle is not quite even.
    int l = volume * (255 - pan), r = volume * pan;
    l += l >> 7;
    r += r >> 7;
    l = std::clamp((l << 1) >> VOLUME_SCALE, 0, 65535);
    r = std::clamp((r << 1) >> VOLUME_SCALE, 0, 65535);
    level[0] = l * VOLUME_LEVELS / 65536;
    level[1] = r * VOLUME_LEVELS / 65536;
}

} // namespace

int SoftMixer::play(const MixerSound &sound, int freq, int volume, int pan, double skip_s) {
    if (!sound.samples || sound.rate <= 0)
        return 0;
    Voice v;
    v.number = ++last_number;
    v.sound = sound;
    table_levels(volume, pan, v.level);
    const long hz = static_cast<long>(sound.rate) * freq / 1000;
    // Music at 4000 Hz steps 1024000 / 44100 = 23, in 1/256 of a sample.
    v.step = (hz << FIX_SHIFT) / MIXER_RATE;
    v.pos = static_cast<long>(skip_s * sound.rate) << FIX_SHIFT;
    voices.push_back(v);
    return v.number;
}

void SoftMixer::stop(int voice) {
    voices.erase(std::remove_if(voices.begin(), voices.end(),
                                [voice](const Voice &v) { return v.number == voice; }),
                 voices.end());
}

long SoftMixer::mix(int16_t *stereo, size_t frames) {
    sum.assign(2 * frames, 0);
    for (Voice &v : voices) {
        const std::vector<int16_t> &samples = *v.sound.samples;
        // Taken anew on each call, so a growing stream must be extended before its voice reaches
        // the end, or the voice is dropped.
        const long len = static_cast<long>(samples.size()) << FIX_SHIFT;
        for (size_t i = 0; i < frames && v.pos < len; ++i, v.pos += v.step) {
            // The top 8 bits, signed: what Allegro's unsigned sample >> 8, less 128, gives.
            const long top = samples[static_cast<size_t>(v.pos >> FIX_SHIFT)] >> 8;
            for (int c = 0; c < 2; ++c)
                sum[2 * i + c] += top * 256 * v.level[c] / VOLUME_LEVELS * 256;
        }
    }
    voices.erase(std::remove_if(voices.begin(), voices.end(),
                                [](const Voice &v) {
                                    return v.pos >= static_cast<long>(v.sound.samples->size())
                                                        << FIX_SHIFT;
                                }),
                 voices.end());
    long clipped = 0;
    for (size_t i = 0; i < 2 * frames; ++i) {
        // Shifted up so that silence sits mid-range: a lone sample with top 100 at level 8 sums to
        // 1638400 and comes out as 6400.
        const long biased = sum[i] + 0x800000;
        clipped += biased < 0 || biased > MAX24;
        stereo[i] = static_cast<int16_t>((std::clamp(biased, 0L, MAX24) >> 8) - 0x8000);
    }
    return clipped;
}
