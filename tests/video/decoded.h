// A video file read back with the libraries that wrote it: every picture as 0x00RRGGBB pixels,
// the sound as mono at the file's rate, and what the container says of each stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DecodedVideo {
    std::string picture_codec;
    std::string sound_codec;
    int width = 0;
    int height = 0;
    double frame_rate = 0;
    double duration_s = 0;
    // Each picture, width * height pixels, in the order shown.
    std::vector<std::vector<uint32_t>> pictures;
    int sound_rate = 0;
    // Left and right averaged, full scale -1..1, from the sound's start as shown.
    std::vector<float> sound;
};

// False, with why, when the file cannot be read.
bool decode_video(const std::string &path, DecodedVideo &out, std::string &error);
