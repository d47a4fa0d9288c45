// Little-endian byte assembly for the RIFF and XM writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

class Bytes {
  public:
    void u8(unsigned v) { data_.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Fixed-width text field, padded with `pad`, cut if too long.
    void text(const std::string &s, size_t width, char pad = 0) {
        for (size_t i = 0; i < width; ++i)
            u8(static_cast<uint8_t>(i < s.size() ? s[i] : pad));
    }
    void zeros(size_t n) { data_.insert(data_.end(), n, 0); }
    void append(const std::vector<uint8_t> &b) { data_.insert(data_.end(), b.begin(), b.end()); }
    void patch_u32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data_[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    size_t size() const { return data_.size(); }
    const std::vector<uint8_t> &data() const { return data_; }

  private:
    std::vector<uint8_t> data_;
};

} // namespace assetgen
