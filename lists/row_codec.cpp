/*
 * Copies zero-terminated strings out of a byte reader, writes them back and frees them. A null
 * string and an empty one both become a single zero byte, so the counted size matches the bytes
 * written.
 */
#include "lists/row_codec.h"

#include <cstdlib>
#include <cstring>

RowRead TakeString(ByteReader& in, char** out)
{
    // Looking through a copy leaves the caller's reader in place until the string is copied.
    ByteReader probe = in;
    const uint8_t* rest = nullptr;
    const size_t left = in.remaining();
    if (left == 0 || !probe.View(left, rest))
        return RowRead::Damaged;
    const void* zero = std::memchr(rest, 0, left);
    if (!zero)
        return RowRead::Damaged;
    // Counts the zero byte too: "Tom" takes 4.
    const size_t bytes = static_cast<size_t>(static_cast<const uint8_t*>(zero) - rest) + 1;
    char* copy = static_cast<char*>(std::malloc(bytes));
    if (!copy)
        return RowRead::NoMemory;
    std::memcpy(copy, rest, bytes);
    in.Skip(bytes);
    *out = copy;
    return RowRead::Ok;
}

void PutString(ByteWriter& out, const char* text)
{
    if (text)
        out.Bytes(text, std::strlen(text) + 1);
    else
        out.U8(0);
}

size_t StringBytes(const char* text)
{
    return text ? std::strlen(text) + 1 : 1;
}

char* NewEmptyString()
{
    return static_cast<char*>(std::calloc(1, 1));
}

void FreeStrings(char** const* slots, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        std::free(*slots[i]);
        *slots[i] = nullptr;
    }
}
