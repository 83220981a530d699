// Inside of the file wrappers: POSIX errors as the error codes callers see.
#pragma once

#include <string>

#include "platform/pmdos.h"

namespace pm {

// The code for errno value error; fallback when none fits better.
APIRET errorFromErrno(int error, APIRET fallback);
// For a path that does not exist: ERROR_PATH_NOT_FOUND when its directory is missing too.
APIRET missingFileError(const std::string& path);

}  // namespace pm
