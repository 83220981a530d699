// Little-endian values assembled byte by byte, for the document file and the clipboard
// blocks. Nothing here copies a struct's memory image: every field has its own width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pmtypes.h"

// Appends to a vector, or fills a caller's block of fixed size. A write that does not fit
// (or memory that cannot be had) sets the failure mark and writes nothing more, so a caller
// checks ok() once at the end.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : vector_(&out) {}
    ByteWriter(uint8_t* block, size_t size) : block_(block), size_(size) {}

    void U8(uint8_t v) { Bytes(&v, 1); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(const void* data, size_t count);
    void Zeros(size_t count);
    // The next count bytes to be filled by the caller (for example through a writer on that
    // block), or null when they do not fit. Fill them before the next write: a vector may move.
    uint8_t* Claim(size_t count);

    bool ok() const { return !failed_; }
    // Bytes written through this writer (not the vector's earlier contents).
    size_t written() const { return written_; }

private:
    std::vector<uint8_t>* vector_ = nullptr;
    uint8_t* block_ = nullptr;
    size_t size_ = 0;
    size_t written_ = 0;
    bool failed_ = false;
};

// Reads from a span. Every read checks its length against what is left first; a read that
// does not fit reads nothing, leaves the position where it was, sets the failure mark and
// answers false.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

    bool U8(uint8_t& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool I16(int16_t& v);
    bool I32(int32_t& v);
    bool Bytes(void* out, size_t count);
    bool Skip(size_t count);
    // A view of the next count bytes, valid as long as the span is.
    bool View(size_t count, const uint8_t*& view);

    size_t remaining() const { return size_ - pos_; }
    size_t position() const { return pos_; }

private:
    bool Take(size_t count, const uint8_t*& at);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
};

// The platform records shared by the file and the clipboard, field by field.
constexpr size_t PLACEMENT_BLOCK_SIZE = 36;
constexpr size_t FONT_BLOCK_SIZE = 56;

void WritePlacement(ByteWriter& out, const SWP& swp);
bool ReadPlacement(ByteReader& in, SWP& swp);
void WriteFont(ByteWriter& out, const FATTRS& font);
// A face name that fills all 32 bytes without a zero is cut at its last byte, so that it
// stays a string for whoever formats it.
bool ReadFont(ByteReader& in, FATTRS& font);
void WriteDate(ByteWriter& out, const CDATE& date);
bool ReadDate(ByteReader& in, CDATE& date);
// The time word's fourth byte travels as held.
void WriteTime(ByteWriter& out, const CTIME& time);
bool ReadTime(ByteReader& in, CTIME& time);
