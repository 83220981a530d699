// Fixtures written out byte by byte from the layouts, independent of the storage writers,
// so that a writer and a reader that agree on a wrong layout still fail.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "storage/node_fields.h"
#include "storage/node_flags.h"

namespace layout {

struct Bytes {
    std::vector<uint8_t> b;

    Bytes& u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& le16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& le32(uint32_t v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF).u8((v >> 16) & 0xFF).u8(v >> 24); }
    Bytes& text(const std::string& s)
    {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& text0(const std::string& s) { return text(s).u8(0); }
    Bytes& fill(size_t n, uint8_t v)
    {
        b.insert(b.end(), n, v);
        return *this;
    }
    Bytes& add(const Bytes& other)
    {
        b.insert(b.end(), other.b.begin(), other.b.end());
        return *this;
    }
    size_t size() const { return b.size(); }
    // Overwrites a little-endian 32-bit value at an offset.
    void put32(size_t at, uint32_t v)
    {
        b[at] = v & 0xFF;
        b[at + 1] = (v >> 8) & 0xFF;
        b[at + 2] = (v >> 16) & 0xFF;
        b[at + 3] = v >> 24;
    }
};

// The placement block used throughout: flags, cy, cx, y, x, behind, own handle, 2 reserved.
inline Bytes PlacementBlock(uint32_t fl, int32_t cy, int32_t cx, int32_t y, int32_t x)
{
    Bytes p;
    p.le32(fl).le32(static_cast<uint32_t>(cy)).le32(static_cast<uint32_t>(cx)).le32(static_cast<uint32_t>(y));
    p.le32(static_cast<uint32_t>(x)).le32(0x00010003).le32(0x00020007).le32(0).le32(0);
    return p;
}

// A 56-byte font block for a face name, with a recognisable value in every field.
inline Bytes FontBlock(const std::string& face)
{
    Bytes f;
    f.le16(56).le16(0x0001).le32(0x11223344);
    f.text(face).fill(32 - face.size(), 0);
    f.le16(0x0102).le16(437).le32(16).le32(7).le16(0x0003).le16(0x0004);
    return f;
}

// The three stamps: created 14 March 1993 10:20:30 with a fourth time byte of 0x55;
// written 31 December 2024 23:59:58; accessed never.
inline Bytes Stamps()
{
    Bytes s;
    s.u8(14).u8(3).le16(1993).u8(10).u8(20).u8(30).u8(0x55);
    s.u8(31).u8(12).le16(2024).u8(23).u8(59).u8(58).u8(0);
    s.le32(0).le32(0);
    return s;
}

}  // namespace layout

// The information block that the byte builders above lay out (placement 0x0400 200 300 50
// 60, "Courier" font, point size -12, open view, spare 0xBEEF), as fields for the writers.
inline void SetSampleInfo(NodeFields& f)
{
    f.infoFlags = IF_VIEW_OPEN;
    f.spare = 0xBEEF;
    f.placement = SWP{0x0400, 200, 300, 50, 60, 0x00010003, 0x00020007, 0, 0};
    f.font.usRecordLength = 56;
    f.font.fsSelection = 1;
    f.font.lMatch = 0x11223344;
    std::strcpy(f.font.szFacename, "Courier");
    f.font.idRegistry = 0x0102;
    f.font.usCodePage = 437;
    f.font.lMaxBaselineExt = 16;
    f.font.lAveCharWidth = 7;
    f.font.fsType = 3;
    f.font.fsFontUse = 4;
    f.pointSize = -12;
}
