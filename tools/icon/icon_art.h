// The game's icon as plain pixels. It depends on no library, so the tool that writes the PNG
// icons and the one that writes the window's XPM share one drawing without sharing a toolkit.
#pragma once

#include <cstdint>
#include <vector>

constexpr int MIN_SIZE = 8;
constexpr int MAX_SIZE = 1024;

// The size a command-line argument names, or 0 when it is not a whole number in range.
int parse_size(const char *text);

// A size x size icon as straight (not premultiplied) RGBA bytes, rows top to bottom.
std::vector<uint8_t> draw_rgba(int size);
