// Inside of the file wrappers: POSIX errors as the error codes callers see, and the pieces
// the wrappers share.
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
// Writes all of data, again where a write was cut short or interrupted; a write of nothing
// is a full disk. remember: the errno is kept for errorText (the UI thread only).
APIRET writeFully(int fd, const void* data, size_t size, bool remember);
// The name of a hidden temporary file beside target, as the safe save makes it, without its
// six random characters (what leftovers of killed saves are known by).
std::string safeTempPrefix(const std::string& target);

}  // namespace pm
