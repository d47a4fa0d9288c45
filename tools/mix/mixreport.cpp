// Prints how effects stand against the music in the game's mix.
// Usage: pellmarsh_mixreport MODULE.xm FROM_S GAIN_DB [EFFECT.wav FREQ DELAY_S]...
// The module plays from FROM_S of its own time, GAIN_DB louder than it is; each effect starts
// DELAY_S after that at play_sound's FREQ.
#include "mix.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

constexpr double WINDOW = 0.1; // for the lead over the music

// Both signals come from mixes that start at output time 0, so the same at and end pick out the
// same moment in each. The step counts alone use pcm, the effect before it is mixed.
void report(const char *name, const MixPcm &pcm, int freq, double at, const std::vector<double> &fx,
            const std::vector<double> &music) {
    // A higher freq shortens the sound: 3 s at 1500 plays for 2 s, at 500 for 6 s.
    const double played = pcm.seconds() * 1000.0 / freq;
    const double end = at + played;
    std::printf("%s at %d/1000: %.2f s as played, from %.2f s\n", name, freq, played, at);
    std::printf("  first second: %.1f dB(A) against the music's %.1f: margin %+.1f dB\n",
                mix_level_dba(fx, at, at + 1), mix_level_dba(music, at, at + 1),
                mix_level_dba(fx, at, at + 1) - mix_level_dba(music, at, at + 1));
    for (double margin : {3.0, 6.0})
        std::printf("  longest lead of %.0f dB or more: %.1f s\n", margin,
                    mix_longest_lead(fx, music, at, end, WINDOW, margin));
    std::printf(
        "  energy median %.0f Hz; below 60 Hz %.0f %%, 60 Hz-2 kHz %.0f %%, above %.0f %%\n",
        mix_median_hz(fx, at, end), 100 * mix_band_fraction(fx, at, end, 0, 60),
        100 * mix_band_fraction(fx, at, end, 60, 2000),
        100 * mix_band_fraction(fx, at, end, 2000, 1e9));
    // Looks for the weakest quarter second, leaving out the last one, where a fade would set the
    // minimum. A 1 s sound is measured from 0, 0.25 and 0.5; one under 0.5 s gives no window and
    // keeps the starting 128.
    int fewest = 128;
    for (double t = 0; t + 0.25 <= played - 0.25; t += 0.25)
        fewest = std::min(fewest, mix_steps_used(pcm, freq, t, t + 0.25));
    std::printf(
        "  steps: %d at most; at least %d in every 0.25 s before the last; %d in the last 2 s\n",
        mix_steps_used(pcm, freq, 0, played), fewest,
        mix_steps_used(pcm, freq, played - 2, played));
    std::printf("  attack (20 ms windows, -40 dB to -3 dB of the loudest): %.2f s\n",
                mix_attack_s(fx, at, end, 0.02));
    std::printf("  level per 0.1 s, effect / music:");
    std::vector<double> a = mix_level_track(fx, at, end, WINDOW);
    std::vector<double> b = mix_level_track(music, at, end, WINDOW);
    // Ten pairs to a row, so each full row covers one second.
    for (size_t i = 0; i < a.size(); ++i)
        std::printf("%s%.0f/%.0f", i % 10 ? " " : "\n    ", a[i], b[i]);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv) {
    // Effects come in threes after the first four arguments: argc 4 means music alone, 7 one
    // effect.
    if (argc < 4 || (argc - 4) % 3) {
        std::fprintf(stderr, "usage: %s MODULE.xm FROM_S GAIN_DB [EFFECT.wav FREQ DELAY_S]...\n",
                     argv[0]);
        return 2;
    }
    const double from = std::atof(argv[2]), gain_db = std::atof(argv[3]);
    // A MixVoice points at its sound instead of holding it, so these must outlive the mixes.
    // Growing a deque at the end leaves its elements where they are.
    std::deque<MixPcm> effects;
    std::vector<int> freqs;
    std::vector<double> delays;
    // Grows to the time the last effect ends: a 3 s sound at 1500, delayed 2 s, needs 4 s.
    double seconds = 1.0;
    for (int i = 4; i < argc; i += 3) {
        std::string error;
        effects.push_back(mix_load_wav(argv[i], &error));
        if (effects.back().samples.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        freqs.push_back(std::atoi(argv[i + 1]));
        delays.push_back(std::atof(argv[i + 2]));
        seconds = std::max(seconds, delays.back() + effects.back().seconds() * 1000 / freqs.back());
    }
    // The render begins at the module's start, so it has to include the part skipped: from 30 with
    // 4 s of effects, it asks for 35 s.
    const MixPcm raw = mix_render_module(argv[1], from + seconds + 1);
    if (raw.samples.empty()) {
        std::fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    const MixPcm render = mix_gain(raw, gain_db);
    std::printf("%s from %.1f s, %+.1f dB: render peak %.1f dBFS, %ld clipped\n", argv[1], from,
                gain_db, mix_peak_dbfs(render), mix_clipped_samples(render));
    // The music's own time runs slower in the mix than the output's by the mixer's whole step.
    const Mix music = mix_render({mix_music(render, from)}, seconds + 0.5);
    const std::vector<double> music_x = mix_mono(music);
    std::vector<MixVoice> all{mix_music(render, from)};
    for (size_t i = 0; i < effects.size(); ++i) {
        // Each effect is mixed without the music or the others, so its levels are its own.
        const Mix one = mix_render({mix_effect(effects[i], freqs[i], delays[i])}, seconds + 0.5);
        report(argv[4 + 3 * i], effects[i], freqs[i], delays[i], mix_mono(one), music_x);
        all.push_back(mix_effect(effects[i], freqs[i], delays[i]));
    }
    // Only here do all the voices sum, so this count shows clamping that the separate mixes
    // cannot.
    std::printf("whole mix: %ld samples clamped\n", mix_render(all, seconds + 0.5).clipped);
    return 0;
}
