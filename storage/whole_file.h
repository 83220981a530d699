// A file read whole into memory, for the readers that take a byte span.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pmdos.h"

// Reads an open file from its start to its end into data, reserved at the file's size.
// Answers NO_ERROR, the file layer's error, or ERROR_NOT_ENOUGH_MEMORY when it cannot be held.
APIRET ReadWholeFile(HFILE hf, std::vector<uint8_t>& data);
