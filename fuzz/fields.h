// Node fields compared as the document file stores them: equal when their records are.
#pragma once

#include <vector>

#include "storage/byte_io.h"
#include "storage/document_format.h"

namespace pmfuzz {

inline std::vector<uint8_t> recordBytes(NodeFields f, bool withSplitBar = true)
{
    if (!withSplitBar)
        f.splitBar = 0;
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    if (!WriteNodeFileRecord(out, f))
        bytes.assign(1, 0xEE);  // never a record
    return bytes;
}

inline bool sameFields(const NodeFields& a, const NodeFields& b, bool withSplitBar = true)
{
    return recordBytes(a, withSplitBar) == recordBytes(b, withSplitBar);
}

}  // namespace pmfuzz
