// The export's sound is what the card would play: the same requests, mixed once by the game's
// own copy of the mixer (SoundCapture over SoftMixer and MusicRender) and once by Allegro's real
// mixer and DUMB's real player, behind a sound driver of this test's own that hands the mixer's
// output back instead of playing it, come out the same, sample for sample.
#include "audio/audio.h"
#include "audio/sound_capture.h"
#include "shell/game.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int TICK_SAMPLES = MIXER_RATE / TICK_RATE;

int detect(int) {
    return TRUE;
}
int init(int input, int voices) {
    if (input)
        return -1;
    digi_driver->voices = voices;
    return _mixer_init(TICK_SAMPLES * 2, MIXER_RATE, TRUE, TRUE, &digi_driver->voices);
}
void exit_driver(int) {
    _mixer_exit();
}

// Allegro's own voices and mixer, as its ALSA driver sets them up, minus the card.
DIGI_DRIVER memory_card = {AL_ID('M', 'E', 'M', ' '),
                           "",
                           "",
                           "memory",
                           0,
                           0,
                           MIXER_MAX_SFX,
                           MIXER_DEF_SFX,
                           detect,
                           init,
                           exit_driver,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           _mixer_init_voice,
                           _mixer_release_voice,
                           _mixer_start_voice,
                           _mixer_stop_voice,
                           _mixer_loop_voice,
                           _mixer_get_position,
                           _mixer_set_position,
                           _mixer_get_volume,
                           _mixer_set_volume,
                           _mixer_ramp_volume,
                           _mixer_stop_volume_ramp,
                           _mixer_get_frequency,
                           _mixer_set_frequency,
                           _mixer_sweep_frequency,
                           _mixer_stop_frequency_sweep,
                           _mixer_get_pan,
                           _mixer_set_pan,
                           _mixer_sweep_pan,
                           _mixer_stop_pan_sweep,
                           _mixer_set_echo,
                           _mixer_set_tremolo,
                           _mixer_set_vibrato,
                           0,
                           0,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr};

_DRIVER_INFO memory_cards[] = {{static_cast<int>(AL_ID('M', 'E', 'M', ' ')), &memory_card, TRUE},
                               {0, nullptr, 0}};

// With no system driver Allegro offers no sound driver and no mutexes, which its mixer takes;
// a copy of the system driver offers both (the test runs on one thread).
void install_memory_card() {
    static SYSTEM_DRIVER system = *system_driver;
    static int token;
    system.digi_drivers = [] { return memory_cards; };
    system.create_mutex = [] { return static_cast<void *>(&token); };
    system.destroy_mutex = [](void *) {};
    system.lock_mutex = [](void *) {};
    system.unlock_mutex = [](void *) {};
    system_driver = &system;
    remove_sound();
    ASSERT_EQ(install_sound(memory_card.id, MIDI_NONE, nullptr), 0) << allegro_error;
    set_mixer_quality(MIXER_QUALITY);
}

// Each tick: what `requests` asks for at that tick, then a tick of sound.
using Requests = void (*)(int tick);

std::vector<int16_t> through_capture(Requests requests, int ticks) {
    SoundCapture capture;
    const SoundCapture::Taking taking(capture);
    std::vector<int16_t> out(2 * TICK_SAMPLES * ticks);
    for (int t = 0; t < ticks; ++t) {
        requests(t);
        capture.mix(&out[2 * TICK_SAMPLES * t], TICK_SAMPLES);
    }
    return out;
}

std::vector<int16_t> through_allegro(Requests requests, int ticks) {
    install_memory_card();
    std::vector<int16_t> out(2 * TICK_SAMPLES * ticks);
    for (int t = 0; t < ticks; ++t) {
        requests(t);
        // As the screen loop does once a pass, before the mixer takes the next stretch.
        feed_music();
        _mix_some_samples(reinterpret_cast<uintptr_t>(&out[2 * TICK_SAMPLES * t]), 0, TRUE);
    }
    stop_music();
    remove_sound();
    return out;
}

size_t first_difference(const std::vector<int16_t> &a, const std::vector<int16_t> &b) {
    size_t i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    return i;
}

TEST(SoundCapture, MixesAsAllegrosMixerSampleForSample) {
    const struct {
        const char *what;
        Requests requests;
        int ticks;
    } cases[] = {
        {"the end of a match: the boom, then the final scores over it",
         [](int t) {
             if (t == 0)
                 play_sound(SND_BIG_BANG, 400);
             if (t == 1)
                 play_sound(SND_TARGET, 200);
         },
         3 * TICK_RATE},
        {"the same effect twice at once, and one at its own pitch",
         [](int t) {
             if (t == 2 || t == 3)
                 play_sound(SND_SELECT, 1000);
             if (t == 4)
                 play_sound(SND_BLIP, 1000);
         },
         TICK_RATE},
        {"the match's music, then another track in its place",
         [](int t) {
             if (t == 0)
                 play_music(MUS_STORY);
             if (t == 5 * TICK_RATE)
                 play_music(MUS_CALM);
         },
         8 * TICK_RATE},
    };
    for (const auto &c : cases) {
        const std::vector<int16_t> mine = through_capture(c.requests, c.ticks);
        const std::vector<int16_t> allegro = through_allegro(c.requests, c.ticks);
        const size_t at = first_difference(mine, allegro);
        EXPECT_EQ(at, mine.size()) << c.what << ": first differs at sample " << at / 2 << " ("
                                   << mine[at] << " here, " << allegro[at] << " by Allegro)";
        long loud = 0;
        for (int16_t v : mine)
            loud = std::max(loud, static_cast<long>(std::abs(v)));
        EXPECT_GT(loud, 1000) << c.what << ": nothing was heard";
    }
}

} // namespace
