// Reads an XM module back into a score: which note sounds on which channel, when, at what
// volume, and the instruments' looped waves, so the tests can judge the music from the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Sample {
    std::vector<int16_t> data;
    uint32_t loop_start = 0, loop_length = 0; // frames
    int relative_note = 0, finetune = 0;
};

struct Instrument {
    std::string name;
    uint8_t note_to_sample[96] = {};
    std::vector<Sample> samples;
};

// One note as played through the order list once, from its row to the next note or key-off
// on its channel (or the end of the pass).
struct Note {
    int channel;
    int instrument; // 1-based, as in the file
    int xm_note;    // 1 = C-0; MIDI number is xm_note + 11
    int volume;     // 0..64 from the volume column, 64 when it is empty
    int start, end; // rows from the start of the song
};

struct Score {
    int channels = 0, speed = 6, bpm = 125;
    std::vector<Instrument> instruments;
    std::vector<Note> notes;
    int rows = 0;                 // rows in one pass through the order list
    std::vector<int> entry_start; // first row of each order entry
    double row_seconds() const { return speed * 2.5 / bpm; }
    // 1-based instrument number of the instrument with this name, or 0.
    int instrument_named(const std::string &name) const;
};

// Empty score (no channels) when the file cannot be read.
Score read_score(const std::string &path);

// Frequency of a note played on an instrument, from its sample's relative note and finetune
// with the linear frequency table: the rate at which the sample's frames are played.
double playback_rate(const Score &s, const Note &n);
