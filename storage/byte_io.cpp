/*
 * Turns integers, raw bytes and a few platform structs into little-endian bytes and back. All
 * writing ends in ByteWriter::Claim and all reading in ByteReader::Take, which check the length
 * and keep the failure mark; the other methods only convert. The Write and Read pairs at the end
 * fix the field order of the shared blocks, so a change to one side needs the same change to the
 * other.
 */
#include "storage/byte_io.h"

#include <cstring>
#include <new>
#include <stdexcept>

// Reserves count bytes and counts them as written before the caller has filled them. After one
// failure each later claim answers null, so output never continues behind a gap.
uint8_t* ByteWriter::Claim(size_t count)
{
    if (failed_)
        return nullptr;
    if (vector_) {
        size_t at = vector_->size();
        // Subtracting instead of adding keeps a huge count from wrapping around and passing the
        // test.
        if (count > vector_->max_size() - at) {
            failed_ = true;
            return nullptr;
        }
        // No exception leaves the writer: memory that cannot be had is a failed write.
        try {
            vector_->resize(at + count);
        } catch (const std::bad_alloc&) {
            failed_ = true;
            return nullptr;
        } catch (const std::length_error&) {
            failed_ = true;
            return nullptr;
        }
        written_ += count;
        return vector_->data() + at;
    }
    // written_ never exceeds size_, so the difference cannot wrap. With 8 of 10 bytes used, a
    // claim of 3 fails and written_ stays 8.
    if (count > size_ - written_) {
        failed_ = true;
        return nullptr;
    }
    uint8_t* at = block_ + written_;
    written_ += count;
    return at;
}

void ByteWriter::U16(uint16_t v)
{
    if (uint8_t* p = Claim(2)) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
}

// Lowest byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
void ByteWriter::U32(uint32_t v)
{
    if (uint8_t* p = Claim(4)) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    }
}

void ByteWriter::Bytes(const void* data, size_t count)
{
    // Returns before the claim because an empty vector may have a null data pointer, and memcpy
    // must not get null even for no bytes.
    if (count == 0)
        return;
    if (uint8_t* p = Claim(count))
        std::memcpy(p, data, count);
}

void ByteWriter::Zeros(size_t count)
{
    if (count == 0)
        return;
    if (uint8_t* p = Claim(count))
        std::memset(p, 0, count);
}

// Once a read has failed, later ones fail too, even those that would fit. pos_ never passes size_,
// so the subtraction cannot wrap.
bool ByteReader::Take(size_t count, const uint8_t*& at)
{
    if (failed_ || count > size_ - pos_) {
        failed_ = true;
        return false;
    }
    at = data_ + pos_;
    pos_ += count;
    return true;
}

bool ByteReader::U8(uint8_t& v)
{
    const uint8_t* p;
    if (!Take(1, p))
        return false;
    v = p[0];
    return true;
}

bool ByteReader::U16(uint16_t& v)
{
    const uint8_t* p;
    if (!Take(2, p))
        return false;
    v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return true;
}

bool ByteReader::U32(uint32_t& v)
{
    const uint8_t* p;
    if (!Take(4, p))
        return false;
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would
    // overflow when moved by 24.
    v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
        (static_cast<uint32_t>(p[3]) << 24);
    return true;
}

bool ByteReader::I16(int16_t& v)
{
    uint16_t u;
    if (!U16(u))
        return false;
    // Gives the sign back: the bytes FE FF are 0xFFFE, which becomes -2.
    v = static_cast<int16_t>(u);
    return true;
}

bool ByteReader::I32(int32_t& v)
{
    uint32_t u;
    if (!U32(u))
        return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool ByteReader::Bytes(void* out, size_t count)
{
    const uint8_t* p;
    if (!Take(count, p))
        return false;
    if (count)
        std::memcpy(out, p, count);
    return true;
}

bool ByteReader::Skip(size_t count)
{
    const uint8_t* p;
    return Take(count, p);
}

// Copies nothing: view points into the reader's own span.
bool ByteReader::View(size_t count, const uint8_t*& view)
{
    return Take(count, view);
}

// Nine values of four bytes each make the 36 of PLACEMENT_BLOCK_SIZE. Handles are stored as plain
// numbers.
void WritePlacement(ByteWriter& out, const SWP& swp)
{
    out.U32(swp.fl);
    out.I32(swp.cy);
    out.I32(swp.cx);
    out.I32(swp.y);
    out.I32(swp.x);
    out.U32(swp.hwndInsertBehind);
    out.U32(swp.hwnd);
    out.U32(swp.ulReserved1);
    out.U32(swp.ulReserved2);
}

bool ReadPlacement(ByteReader& in, SWP& swp)
{
    // Checked as a whole first, so a short block leaves swp untouched.
    if (in.remaining() < PLACEMENT_BLOCK_SIZE)
        return in.Skip(PLACEMENT_BLOCK_SIZE);
    SWP s{};
    in.U32(s.fl);
    in.I32(s.cy);
    in.I32(s.cx);
    in.I32(s.y);
    in.I32(s.x);
    in.U32(s.hwndInsertBehind);
    in.U32(s.hwnd);
    in.U32(s.ulReserved1);
    in.U32(s.ulReserved2);
    swp = s;
    return true;
}

// The widths add up to FONT_BLOCK_SIZE: 2 + 2 + 4 + 32 + 2 + 2 + 4 + 4 + 2 + 2 = 56.
void WriteFont(ByteWriter& out, const FATTRS& font)
{
    out.U16(font.usRecordLength);
    out.U16(font.fsSelection);
    out.I32(font.lMatch);
    out.Bytes(font.szFacename, FACESIZE);
    out.U16(font.idRegistry);
    out.U16(font.usCodePage);
    out.I32(font.lMaxBaselineExt);
    out.I32(font.lAveCharWidth);
    out.U16(font.fsType);
    out.U16(font.fsFontUse);
}

bool ReadFont(ByteReader& in, FATTRS& font)
{
    // Skip cannot succeed here; it is called to set the failure mark and answer false, with font
    // unchanged.
    if (in.remaining() < FONT_BLOCK_SIZE)
        return in.Skip(FONT_BLOCK_SIZE);
    FATTRS f{};
    in.U16(f.usRecordLength);
    in.U16(f.fsSelection);
    in.I32(f.lMatch);
    in.Bytes(f.szFacename, FACESIZE);
    in.U16(f.idRegistry);
    in.U16(f.usCodePage);
    in.I32(f.lMaxBaselineExt);
    in.I32(f.lAveCharWidth);
    in.U16(f.fsType);
    in.U16(f.fsFontUse);
    if (!std::memchr(f.szFacename, 0, FACESIZE))
        f.szFacename[FACESIZE - 1] = 0;
    font = f;
    return true;
}

// Four bytes, the year low byte first: 15 March 2024 is 0F 03 E8 07.
void WriteDate(ByteWriter& out, const CDATE& date)
{
    out.U8(date.day);
    out.U8(date.month);
    out.U16(date.year);
}

bool ReadDate(ByteReader& in, CDATE& date)
{
    // With the length checked up front the reads below cannot run out of bytes halfway through a
    // date.
    if (in.remaining() < 4)
        return in.Skip(4);
    in.U8(date.day);
    in.U8(date.month);
    in.U16(date.year);
    return true;
}

void WriteTime(ByteWriter& out, const CTIME& time)
{
    out.U8(time.hours);
    out.U8(time.minutes);
    out.U8(time.seconds);
    out.U8(time.ucReserved);
}

bool ReadTime(ByteReader& in, CTIME& time)
{
    if (in.remaining() < 4)
        return in.Skip(4);
    in.U8(time.hours);
    in.U8(time.minutes);
    in.U8(time.seconds);
    in.U8(time.ucReserved);
    return true;
}
