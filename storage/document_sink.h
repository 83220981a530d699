// Where a save writes: records collect in a buffer that goes to the safe file in pieces.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pmdos.h"

struct DocumentSink {
    PmSafeFile* file = nullptr;
    std::vector<uint8_t> pending;
    APIRET error = NO_ERROR;

    // Writes what is pending once it passes the threshold (always with force).
    bool Flush(bool force);
};
