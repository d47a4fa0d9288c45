// Little-endian byte assembly for the RIFF and XM writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Grows a byte buffer at its end; only patch_u32 writes back into what is already there.
class Bytes {
  public:
    void u8(unsigned v) { buffer.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    // The low half goes first: 0x12345678 is stored as 78 56 34 12.
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Fixed-width text field, padded with `pad`, cut if too long.
    void text(const std::string &s, size_t width, char pad = 0) {
        for (size_t i = 0; i < width; ++i)
            u8(static_cast<uint8_t>(i < s.size() ? s[i] : pad));
    }
    void zeros(size_t n) { buffer.insert(buffer.end(), n, 0); }
    void append(const std::vector<uint8_t> &b) { buffer.insert(buffer.end(), b.begin(), b.end()); }
    // Fills in a value known only later, such as a length; the four bytes must already exist, so
    // at + 4 may not exceed size().
    void patch_u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            buffer[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t size() const { return buffer.size(); }
    const std::vector<uint8_t> &data() const { return buffer; }

  private:
    std::vector<uint8_t> buffer;
};
