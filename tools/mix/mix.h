// An offline copy of the game's sound path, for measuring what the player hears without a
// sound card: DUMB renders a module the way the Allegro glue's player does (src/audio's
// MusicRender), and Allegro 4's quality-0 stereo mixer (src/audio's SoftMixer, the same the
// video export mixes with) resamples every voice to the output rate with no interpolation,
// keeping only the top 8 bits of each sample. The game's own settings (the music's rate,
// channels, volume and buffer, the effects' volume and pan, the mixer's quality) come from
// src/audio/sound_path.h, the header the game plays by.
#pragma once

#include "audio/music_render.h"
#include "audio/soft_mixer.h"
#include "audio/sound_path.h"

#include <cstdint>
#include <string>
#include <vector>

// What the libraries decide and the game never states: Allegro's ALSA driver opens the card at
// 44100 Hz, and the DUMB glue's al_start_duh plays its audio stream at volume 255 and pan 128,
// whatever the volume the music is rendered at.
constexpr int MIX_OUTPUT_RATE = MIXER_RATE;
constexpr int MIX_STREAM_VOLUME = MUSIC_STREAM_VOLUME;
constexpr int MIX_STREAM_PAN = MUSIC_STREAM_PAN;

// A mono sound, signed 16-bit, at its own rate.
struct MixPcm {
    int rate = 0;
    std::vector<int16_t> samples;
    double seconds() const { return rate ? static_cast<double>(samples.size()) / rate : 0.0; }
};

// Reads a RIFF WAVE file of mono PCM, 8 or 16 bits. On failure returns an empty MixPcm and, if
// error is given, the reason.
MixPcm mix_load_wav(const std::string &path, std::string *error = nullptr);

// The first `seconds` of the module, as the game's music player renders it. Empty if the file
// does not load.
MixPcm mix_render_module(const std::string &path, double seconds);

// Louder or quieter by `db`, saturating at 16 bits.
MixPcm mix_gain(const MixPcm &pcm, double db);

// One voice of the mixer. `freq` is play_sample's, in thousandths of the sound's own rate.
struct MixVoice {
    const MixPcm *pcm = nullptr;
    int freq = 1000;
    int volume = SOUND_VOLUME;
    int pan = SOUND_PAN;
    double start_s = 0.0; // output time at which it starts
    double skip_s = 0.0;  // how far into the sound it starts, at the sound's own rate
};

// An effect as play_sound starts it.
MixVoice mix_effect(const MixPcm &pcm, int freq, double start_s = 0.0);
// The music stream, playing the render from `skip_s` on.
MixVoice mix_music(const MixPcm &render, double skip_s = 0.0, double start_s = 0.0);

// What the mixer hands the driver: signed 16-bit stereo at MIX_OUTPUT_RATE, and how many of those
// samples were clamped.
struct Mix {
    std::vector<int16_t> left, right;
    long clipped = 0;
};
Mix mix_render(const std::vector<MixVoice> &voices, double seconds);

// Left and right averaged, in full-scale units (-1..1), for the measurements below.
std::vector<double> mix_mono(const Mix &m);

// A-weighted RMS level, dB relative to full scale, of samples from_s..to_s of a MIX_OUTPUT_RATE
// signal. -200 for silence.
double mix_level_dba(const std::vector<double> &x, double from_s, double to_s);
// Level of each consecutive window of window_s from from_s until to_s.
std::vector<double> mix_level_track(const std::vector<double> &x, double from_s, double to_s,
                                    double window_s);
// Longest stretch, in seconds, of consecutive windows in which a's level is at least margin_db
// over b's; the windows are window_s long, from from_s until to_s.
double mix_longest_lead(const std::vector<double> &a, const std::vector<double> &b, double from_s,
                        double to_s, double window_s, double margin_db);

// Time from a sound's first window within 40 dB of its loudest to its first within 3 dB of it,
// measured in windows of window_s from from_s until to_s.
double mix_attack_s(const std::vector<double> &x, double from_s, double to_s, double window_s);

// The frequency below which half of the energy of from_s..to_s lies.
double mix_median_hz(const std::vector<double> &x, double from_s, double to_s);
// The share of the energy of from_s..to_s that lies between lo_hz and hi_hz.
double mix_band_fraction(const std::vector<double> &x, double from_s, double to_s, double lo_hz,
                         double hi_hz);

// Peak of a 16-bit sound, dB relative to full scale; -200 for silence.
double mix_peak_dbfs(const MixPcm &pcm);
// Samples at either end of the 16-bit range: what DUMB's clamp leaves of clipping.
long mix_clipped_samples(const MixPcm &pcm);
// The largest of the mixer's 128 steps (the top 8 bits, sign apart) that the sound reaches in
// from_s..to_s as played at `freq`; 0 means the mixer hears silence.
int mix_steps_used(const MixPcm &pcm, int freq, double from_s, double to_s);
