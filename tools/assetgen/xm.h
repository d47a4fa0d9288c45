// FastTracker II extended module (XM 1.04) in memory, and its encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t KEY_OFF = 97;

struct XmCell {
    uint8_t note = 0; // 1..96 (C-0..B-7), KEY_OFF, or 0 for none
    uint8_t instrument = 0;
    uint8_t volume = 0; // volume column byte: 0x10 + 0..64 sets the volume
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;
    int channels = 0;
    std::vector<XmCell> cells; // row-major
    XmPattern(int r, int c) : rows(r), channels(c), cells(static_cast<size_t>(r * c)) {}
    XmCell &at(int row, int channel) {
        return cells[static_cast<size_t>(row * channels + channel)];
    }
};

struct XmEnvelope {
    struct Point {
        uint16_t tick, value; // value 0..64
    };
    std::vector<Point> points; // empty: envelope off
    int sustain = -1;          // point index held while the key is down, or -1
};

struct XmSample {
    std::string name;
    std::vector<int16_t> data;
    uint32_t loop_start = 0, loop_length = 0; // in sample frames; length 0: one-shot
    uint8_t volume = 64;
    int8_t finetune = 0; // 1/128 semitone
    int8_t relative_note = 0;
};

struct XmInstrument {
    std::string name;
    std::vector<XmSample> samples;
    uint8_t note_to_sample[96] = {};
    XmEnvelope volume;
    uint16_t fadeout = 0;
    uint8_t vibrato_type = 0, vibrato_sweep = 0, vibrato_depth = 0, vibrato_rate = 0;
};

struct XmModule {
    std::string name;
    int channels = 8;
    uint16_t restart = 0;
    uint16_t speed = 6, bpm = 125;
    std::vector<uint8_t> orders;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

std::vector<uint8_t> encode_xm(const XmModule &m);
