// The pieces every table row is made of, read from and written to content blocks and
// clipboard rows: zero-terminated strings and date words. Nothing here trusts a length it
// is given: a read looks for the zero byte inside what is left.
#pragma once

#include <cstddef>

#include "storage/byte_io.h"

enum class RowRead {
    Ok,        // the row is whole and its strings are the row's own
    Damaged,   // the bytes end before the row does; nothing was kept
    NoMemory,  // a string could not be had; nothing was kept
};

// A copy of the next zero-terminated string on the heap, exactly its length plus one.
// On failure the reader has not moved and out is untouched.
RowRead TakeString(ByteReader& in, char** out);

// The string's bytes and its zero byte.
void PutString(ByteWriter& out, const char* text);

// Bytes the string takes in a row: its length and its zero byte. A missing string is empty.
size_t StringBytes(const char* text);

// A new one-byte empty string, or none without memory.
char* NewEmptyString();

// Frees each string and leaves its slot empty, so nothing can reach the freed block.
void FreeStrings(char** const* slots, size_t count);
