// Inside of the file wrappers: POSIX errors as the error codes callers see.
#pragma once

#include <string>

#include "platform/pmdos.h"

namespace pm {

// The code for errno value error; fallback when none fits better.
APIRET errorFromErrno(int error, APIRET fallback);
// The same code without remembering the errno: safe on any thread.
APIRET codeOfErrno(int error, APIRET fallback);
// Every file call starts by forgetting the errno of the one before.
void forgetLastError();
// The reason behind a code: the last errno that made it, else the usual one.
PCSZ errorText(APIRET rc);
// For a path that does not exist: ERROR_PATH_NOT_FOUND when its directory is missing too.
APIRET missingFileError(const std::string& path);

}  // namespace pm
