// Numbers as bytes, little-endian, for the game's files and messages: a writer that appends, and
// a reader that goes forward and says of every read whether the bytes were there, so that nothing
// outside what was given is ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ByteWriter {
  public:
    std::vector<uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xff);
        u8(v >> 8 & 0xff);
    }
    void u32(uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void raw(const uint8_t *p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
    // A text of at most `most` characters, its length in a byte first.
    void text(const std::string &t, size_t most) {
        const std::string cut = t.substr(0, most);
        u8(static_cast<unsigned>(cut.size()));
        bytes.insert(bytes.end(), cut.begin(), cut.end());
    }
};

class ByteReader {
  public:
    ByteReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool u8(unsigned &v) {
        if (left() < 1)
            return false;
        v = data_[at_++];
        return true;
    }
    bool u16(unsigned &v) {
        if (left() < 2)
            return false;
        v = data_[at_] | data_[at_ + 1] << 8;
        at_ += 2;
        return true;
    }
    bool u32(uint32_t &v) {
        unsigned low = 0, high = 0;
        if (left() < 4)
            return false;
        u16(low);
        u16(high);
        v = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
        return true;
    }
    bool u64(uint64_t &v) {
        uint32_t low = 0, high = 0;
        if (left() < 8)
            return false;
        u32(low);
        u32(high);
        v = static_cast<uint64_t>(low) | static_cast<uint64_t>(high) << 32;
        return true;
    }
    // Points p at the next n bytes, where they are there.
    bool bytes(const uint8_t *&p, size_t n) {
        if (left() < n)
            return false;
        p = data_ + at_;
        at_ += n;
        return true;
    }
    size_t left() const { return size_ - at_; }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};
