/*
 * Decodes a module in the order the file stores it: header, patterns, then instruments with their
 * samples. One running offset carries the position from each block to the next, so a wrong step
 * would misplace everything after it. Only then is the order table walked to turn pattern cells
 * into notes with a start and an end row. Playback rates are worked out later from the pitch
 * settings kept with each sample.
 */
#include "xm_score.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr int KEY_OFF = 97;

class Reader {
  public:
    explicit Reader(std::vector<unsigned char> b) : bytes(std::move(b)) {}
    // Reads past the end give 0 instead of failing, so a truncated file decodes as if padded with
    // zeros.
    bool ok(size_t at, size_t n) const { return at + n <= bytes.size(); }
    unsigned u8(size_t at) const { return ok(at, 1) ? bytes[at] : 0; }
    unsigned u16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
    uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
    size_t size() const { return bytes.size(); }

  private:
    std::vector<unsigned char> bytes;
};

struct Cell {
    int note = 0, instrument = 0, volume = 0;
};

} // namespace

int Score::instrument_named(const std::string &name) const {
    for (size_t i = 0; i < instruments.size(); ++i)
        if (instruments[i].name == name)
            return static_cast<int>(i) + 1;
    return 0;
}

Score read_score(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    Reader r(std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {}));
    Score s;
    // 336 bytes is the 80 before the order table plus its 256 entries.
    if (r.size() < 336)
        return s;
    // The header's size is counted from its own field at offset 60, not from the start of the
    // file.
    const size_t header_end = 60 + r.u32(60);
    const unsigned song_length = r.u16(64), patterns = r.u16(70), instruments = r.u16(72);
    s.channels = static_cast<int>(r.u16(68));
    s.speed = static_cast<int>(r.u16(76));
    s.bpm = static_cast<int>(r.u16(78));

    std::vector<std::vector<Cell>> grids; // row-major cells of each pattern
    size_t at = header_end;
    for (unsigned p = 0; p < patterns; ++p) {
        const unsigned rows = r.u16(at + 5), packed = r.u16(at + 7);
        size_t q = at + r.u32(at);
        const size_t end = q + packed;
        std::vector<Cell> grid(static_cast<size_t>(rows) * s.channels);
        for (Cell &c : grid) {
            if (q >= end)
                break;
            // A first byte with its top bit set says which of the five fields follow: 0x83 means
            // note and instrument only. Without that bit all five are present and the byte is
            // itself the note, so it is not consumed here: 0x31 is note 49.
            unsigned mask = 31;
            if (r.u8(q) & 0x80)
                mask = r.u8(q++) & 31;
            int fields[5] = {};
            for (int f = 0; f < 5; ++f)
                if (mask & (1u << f))
                    fields[f] = static_cast<int>(r.u8(q++));
            c = {fields[0], fields[1], fields[2]};
        }
        grids.push_back(grid);
        // Moves on by the packed size, not by what was decoded. A pattern with no packed data
        // leaves its cells empty.
        at = end;
    }

    for (unsigned i = 0; i < instruments; ++i) {
        Instrument ins;
        const uint32_t size = r.u32(at);
        for (size_t k = 0; k < 22 && r.u8(at + 4 + k); ++k)
            ins.name += static_cast<char>(r.u8(at + 4 + k));
        const unsigned count = r.u16(at + 27);
        const uint32_t sample_header = count ? r.u32(at + 29) : 0;
        for (int n = 0; n < 96 && count; ++n)
            ins.note_to_sample[n] = static_cast<uint8_t>(r.u8(at + 33 + n));
        at += size;
        // The headers of an instrument's samples all come before the data of the first, so sizes
        // and widths are kept for the second loop.
        std::vector<uint32_t> bytes;
        std::vector<bool> wide;
        for (unsigned k = 0; k < count; ++k, at += sample_header) {
            Sample smp;
            bytes.push_back(r.u32(at));
            const bool is16 = r.u8(at + 14) & 16;
            wide.push_back(is16);
            smp.loop_start = r.u32(at + 4) / (is16 ? 2 : 1);
            // Loop bounds are in bytes in the file and halve to frames for 16-bit samples. A
            // length of 0 marks a sample that does not loop.
            smp.loop_length = (r.u8(at + 14) & 3) ? r.u32(at + 8) / (is16 ? 2 : 1) : 0;
            smp.finetune = static_cast<int8_t>(r.u8(at + 13));
            smp.relative_note = static_cast<int8_t>(r.u8(at + 16));
            ins.samples.push_back(smp);
        }
        for (unsigned k = 0; k < count; ++k) {
            int previous = 0;
            for (uint32_t b = 0; b < bytes[k]; b += wide[k] ? 2 : 1) {
                // Samples are stored as differences. 8-bit ones are scaled to 16 bits, so deltas
                // 10 and -3 give 2560 and 1792; the cast wraps the running sum as the format
                // expects.
                int delta = wide[k] ? static_cast<int16_t>(r.u16(at + b))
                                    : static_cast<int8_t>(r.u8(at + b)) * 256;
                previous = static_cast<int16_t>(previous + delta);
                ins.samples[k].data.push_back(static_cast<int16_t>(previous));
            }
            at += bytes[k];
        }
        s.instruments.push_back(ins);
    }

    // Holds the index of the note sounding on each channel, or -1. An index stays valid when the
    // notes vector grows, where a pointer would not.
    std::vector<int> open(static_cast<size_t>(s.channels), -1); // index into s.notes
    auto close = [&](int ch, int row) {
        if (open[ch] >= 0)
            s.notes[static_cast<size_t>(open[ch])].end = row;
        open[ch] = -1;
    };
    int row = 0;
    for (unsigned o = 0; o < song_length && o < 256; ++o) {
        const unsigned p = r.u8(80 + o);
        // An order entry naming a pattern that was not read adds no rows and no entry start.
        if (p >= grids.size())
            continue;
        const std::vector<Cell> &grid = grids[p];
        s.entry_start.push_back(row);
        for (size_t i = 0; i < grid.size(); i += s.channels, ++row)
            for (int ch = 0; ch < s.channels; ++ch) {
                const Cell &c = grid[i + ch];
                if (c.note == KEY_OFF) {
                    close(ch, row);
                } else if (c.note > 0 && c.note < KEY_OFF) {
                    close(ch, row);
                    // 0x10..0x50 in the volume column sets volume 0..64; other values leave it at
                    // 64.
                    int volume = c.volume >= 0x10 && c.volume <= 0x50 ? c.volume - 0x10 : 64;
                    open[ch] = static_cast<int>(s.notes.size());
                    s.notes.push_back({ch, c.instrument, c.note, volume, row, row});
                }
            }
    }
    // Notes carry on across order entries until something ends them, so those still sounding here
    // end at the last row.
    for (int ch = 0; ch < s.channels; ++ch)
        close(ch, row);
    s.rows = row;
    return s;
}

double playback_rate(const Score &s, const Note &n) {
    const Instrument &ins = s.instruments.at(static_cast<size_t>(n.instrument - 1));
    const Sample &smp = ins.samples.at(ins.note_to_sample[n.xm_note - 1]);
    // Note 49 with no relative note or finetune gives 0 semitones and 8363 Hz; note 61 doubles it.
    // A finetune of 64 is half a semitone.
    const double semis = n.xm_note - 1 + smp.relative_note - 48 + smp.finetune / 128.0;
    return 8363.0 * std::pow(2.0, semis / 12.0);
}
