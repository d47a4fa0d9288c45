/*
 * Judges a parsed score by counts and ratios taken over its note list, without changing it. The
 * tune's channel separates melody from harmony, and whether a sample loops separates pitched notes
 * from drums; clashes, drones and per-entry parts build on those two splits by comparing rows and
 * pitches. The spectrum of a lead note is measured from its sample's loop instead, using the rate
 * at which the note plays it.
 */
#include "music_figures.h"

#include "audio/sound_path.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double NYQUIST = MUSIC_RATE / 2.0;
constexpr double PARTIAL_FLOOR = 0.01; // -40 dB
constexpr int ROWS_PER_BEAT = 4;

// A sample without a loop counts as a drum, and so does a note whose instrument number is 0 or
// past the end of the list.
bool is_tone(const Score &s, const Note &n) {
    if (n.instrument < 1 || n.instrument > static_cast<int>(s.instruments.size()))
        return false;
    const Instrument &ins = s.instruments[static_cast<size_t>(n.instrument - 1)];
    return !ins.samples.empty() && ins.samples[ins.note_to_sample[n.xm_note - 1]].loop_length > 0;
}

} // namespace

int melody_channel(const Score &s) {
    const int lead = s.instrument_named("lead");
    // Starts one past the last channel, so a score where nothing matches yields a channel that no
    // note is on and an empty melody.
    int channel = s.channels;
    for (const Note &n : s.notes)
        if (n.instrument == lead)
            channel = std::min(channel, n.channel);
    return channel;
}

std::vector<Note> melody(const Score &s) {
    std::vector<Note> out;
    const int ch = melody_channel(s);
    for (const Note &n : s.notes)
        if (n.channel == ch)
            out.push_back(n);
    return out;
}

std::vector<Note> harmony(const Score &s) {
    std::vector<Note> out;
    const int lead = s.instrument_named("lead"), ch = melody_channel(s);
    for (const Note &n : s.notes)
        if (n.instrument == lead && n.channel != ch)
            out.push_back(n);
    return out;
}

Partials partials(const Score &s, const Note &n) {
    const Instrument &ins = s.instruments.at(static_cast<size_t>(n.instrument - 1));
    const Sample &smp = ins.samples.at(ins.note_to_sample[n.xm_note - 1]);
    const size_t len = smp.loop_length;
    // One pass of the loop is taken as the whole period, so bin k is k cycles per loop. Bin 0, the
    // constant offset, stays zero and cannot win as the fundamental, which is simply the strongest
    // bin.
    std::vector<double> mag(len / 2 + 1);
    for (size_t k = 1; k < mag.size(); ++k) {
        std::complex<double> sum;
        for (size_t i = 0; i < len; ++i)
            sum += std::polar(static_cast<double>(smp.data[smp.loop_start + i]),
                              -2.0 * M_PI * static_cast<double>(k * i) / len);
        mag[k] = std::abs(sum);
    }
    const size_t fundamental =
        static_cast<size_t>(std::max_element(mag.begin(), mag.end()) - mag.begin());
    const double hz_per_bin = playback_rate(s, n) / len;
    Partials p;
    for (size_t k = fundamental + 1; k < mag.size(); ++k)
        if (mag[k] >= PARTIAL_FLOOR * mag[fundamental])
            ++(k * hz_per_bin < NYQUIST ? p.below : p.above);
    return p;
}

int harmony_clashes(const Score &s) {
    int clashes = 0;
    for (const Note &h : harmony(s))
        for (const Note &o : s.notes) {
            if (o.channel == h.channel || !is_tone(s, o))
                continue;
            const int overlap = std::min(h.end, o.end) - std::max(h.start, o.start);
            // Folds the distance into 0..11 whichever note is higher: -1 becomes 11 and 13 becomes
            // 1, and both clash.
            const int interval = ((h.xm_note - o.xm_note) % 12 + 12) % 12;
            if (overlap >= ROWS_PER_BEAT && (interval == 1 || interval == 11)) {
                ++clashes;
                // A harmony note counts once, however many voices it clashes with.
                break;
            }
        }
    return clashes;
}

int drones(const Score &s) {
    int count = 0;
    for (const Note &n : s.notes) {
        if (!is_tone(s, n))
            continue;
        for (size_t e = 0; e < s.entry_start.size(); ++e) {
            const int end = e + 1 < s.entry_start.size() ? s.entry_start[e + 1] : s.rows;
            // With entries at rows 0, 64 and 128, a note from row 60 to 128 fills the second entry
            // and counts; one ending at 127 does not.
            if (n.start < s.entry_start[e] && n.end >= end) {
                ++count;
                break;
            }
        }
    }
    return count;
}

double offbeat_share(const Score &s) {
    const std::vector<Note> tune = melody(s);
    int off = 0;
    for (const Note &n : tune)
        off += n.start % ROWS_PER_BEAT != 0;
    return tune.empty() ? 0.0 : static_cast<double>(off) / tune.size();
}

std::vector<std::vector<int>> entry_parts(const Score &s, Part part) {
    const int tune = melody_channel(s);
    std::vector<std::vector<int>> parts(s.entry_start.size());
    for (const Note &n : s.notes) {
        const bool wanted = part == Part::Drums ? !is_tone(s, n) : n.channel == tune;
        if (!wanted)
            continue;
        // Finds the last entry starting at or before the note. Storing the row relative to it
        // makes two plays of the same pattern compare equal.
        size_t e = 0;
        while (e + 1 < s.entry_start.size() && s.entry_start[e + 1] <= n.start)
            ++e;
        for (int v : {n.start - s.entry_start[e], n.channel, n.xm_note, n.volume})
            parts[e].push_back(v);
    }
    return parts;
}
