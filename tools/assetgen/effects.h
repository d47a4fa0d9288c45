#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Effect {
    std::string name; // file stem under wav/
    int rate;
    std::vector<int16_t> samples;
};

std::vector<Effect> make_effects();
// RIFF WAVE, PCM, mono, 16 bits.
std::vector<uint8_t> encode_wav(const Effect &e);
