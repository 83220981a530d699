// Text as a person sees it, for output that is not a window (the command line).
#pragma once

#include <cstddef>
#include <string>

// Stored bytes as the windows show them, in UTF-8 (the windows' own decoding).
std::string PmDisplayUtf8(const char* data, size_t length);
