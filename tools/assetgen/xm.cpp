#include "xm.h"

#include "bytes.h"

namespace {

// Packed cells: a mask byte (bit 7 set, bits 0-4 say which of the five fields follow), unless
// all five follow, where the plain five bytes are shorter.
void encode_cell(Bytes &b, const XmCell &c) {
    unsigned mask = (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                    (c.effect ? 8 : 0) | (c.param ? 16 : 0);
    if (mask != 31)
        b.u8(0x80 | mask);
    if (c.note)
        b.u8(c.note);
    if (c.instrument)
        b.u8(c.instrument);
    if (c.volume)
        b.u8(c.volume);
    if (c.effect)
        b.u8(c.effect);
    if (c.param)
        b.u8(c.param);
}

void encode_pattern(Bytes &b, const XmPattern &p) {
    Bytes packed;
    for (const XmCell &c : p.cells)
        encode_cell(packed, c);
    b.u32(9); // pattern header length
    b.u8(0);  // packing type
    b.u16(static_cast<unsigned>(p.rows));
    b.u16(static_cast<unsigned>(packed.size()));
    b.append(packed.data());
}

void encode_instrument(Bytes &b, const XmInstrument &in) {
    // FastTracker II writes 263-byte instrument headers; readers skip to the stated size.
    const uint32_t header_size = 263;
    const size_t start = b.size();
    b.u32(header_size);
    b.text(in.name, 22);
    b.u8(0); // type
    b.u16(static_cast<unsigned>(in.samples.size()));
    b.u32(40); // sample header size
    for (uint8_t s : in.note_to_sample)
        b.u8(s);
    for (size_t i = 0; i < 12; ++i) {
        bool used = i < in.volume.points.size();
        b.u16(used ? in.volume.points[i].tick : 0);
        b.u16(used ? in.volume.points[i].value : 0);
    }
    b.zeros(48); // panning envelope: mono game, nothing to pan
    b.u8(static_cast<unsigned>(in.volume.points.size()));
    b.u8(0);
    b.u8(in.volume.sustain < 0 ? 0 : static_cast<unsigned>(in.volume.sustain));
    b.u8(0); // loop start
    b.u8(0); // loop end
    b.u8(0); // panning sustain, loop start, loop end
    b.u8(0);
    b.u8(0);
    unsigned vol_type = in.volume.points.empty() ? 0 : 1;
    if (in.volume.sustain >= 0)
        vol_type |= 2;
    b.u8(vol_type);
    b.u8(0); // panning envelope type: off
    b.u8(in.vibrato_type);
    b.u8(in.vibrato_sweep);
    b.u8(in.vibrato_depth);
    b.u8(in.vibrato_rate);
    b.u16(in.fadeout);
    b.zeros(header_size - (b.size() - start)); // reserved

    for (const XmSample &s : in.samples) {
        b.u32(static_cast<uint32_t>(s.data.size() * 2)); // lengths are in bytes
        b.u32(s.loop_start * 2);
        b.u32(s.loop_length * 2);
        b.u8(s.volume);
        b.u8(static_cast<uint8_t>(s.finetune));
        b.u8((s.loop_length ? 1 : 0) | 16); // forward loop, 16-bit
        b.u8(128);                          // centre
        b.u8(static_cast<uint8_t>(s.relative_note));
        b.u8(0);
        b.text(s.name, 22);
    }
    for (const XmSample &s : in.samples) {
        int16_t previous = 0;
        for (int16_t v : s.data) {
            b.u16(
                static_cast<uint16_t>(static_cast<uint16_t>(v) - static_cast<uint16_t>(previous)));
            previous = v;
        }
    }
}

} // namespace

std::vector<uint8_t> encode_xm(const XmModule &m) {
    Bytes b;
    b.text("Extended Module: ", 17);
    b.text(m.name, 20);
    b.u8(0x1A);
    b.text("pellmarsh assetgen", 20);
    b.u16(0x0104);
    b.u32(276); // header size, counted from this field: 20 bytes of fields + 256 orders
    b.u16(static_cast<unsigned>(m.orders.size()));
    b.u16(m.restart);
    b.u16(static_cast<unsigned>(m.channels));
    b.u16(static_cast<unsigned>(m.patterns.size()));
    b.u16(static_cast<unsigned>(m.instruments.size()));
    b.u16(1); // linear frequency table
    b.u16(m.speed);
    b.u16(m.bpm);
    for (size_t i = 0; i < 256; ++i)
        b.u8(i < m.orders.size() ? m.orders[i] : 0);
    for (const XmPattern &p : m.patterns)
        encode_pattern(b, p);
    for (const XmInstrument &in : m.instruments)
        encode_instrument(b, in);
    return b.data();
}
