// System services for the program's own state beside and outside the user's documents:
// file identities, the state folder, whole-file writes, exclusive files, folder listings,
// processes and the input seen. Every function here may be called from any thread: none
// touches the file layer's handle table or its remembered error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pmtypes.h"

// What tells one version of a file from another: where it lives, its size and when it
// was last written (to the nanosecond where the file system keeps it).
struct PmFileIdentity {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const PmFileIdentity&) const = default;
};
// The identity of the file a path names (links followed); exists is false when nothing is there.
PmFileIdentity PmQueryFileIdentity(PCSZ path);

// The last part of a path (after its last slash), and the folder before it ("." for a
// bare name, "/" for a file in the root).
std::string PmFileNameOf(const std::string& path);
std::string PmFolderOf(const std::string& path);

// The file a chain of symbolic links ends at (a link that points nowhere yet gives where the
// file would be made); the path itself when it is no link or cannot be followed.
std::string PmResolveLinks(PCSZ path);

// The path made absolute against the working folder, its folder's links resolved where it
// exists; the path itself when that fails.
std::string PmAbsolutePath(PCSZ path);

// The program's state folder: $XDG_STATE_HOME/pmtessary when that is an absolute path, else
// ~/.local/state/pmtessary. Only named here; PmMakeFolders creates it.
std::string PmStateFolder();
// The user's settings folder: $XDG_CONFIG_HOME/pmtessary when that is an absolute path, else
// ~/.config/pmtessary. Only named here, as the state folder is.
std::string PmConfigFolder();
// The user's data folder: $XDG_DATA_HOME/pmtessary when that is an absolute path, else
// ~/.local/share/pmtessary. Only named here.
std::string PmDataFolder();
// Creates the folder and the folders above it that are missing, for the user alone (0700).
APIRET PmMakeFolders(PCSZ path);

// Writes data as the whole new content of path: a hidden file beside it, flushed to the
// disk and renamed over it, so that the path holds the old bytes or all the new ones.
APIRET PmWriteWholeFile(PCSZ path, const void* data, size_t size);
// The same from pieces that laid end to end are the content.
struct PmBytes {
    const void* data;
    size_t size;
};
APIRET PmWriteWholeFile(PCSZ path, const PmBytes* pieces, size_t count);
// Creates path holding data, only when nothing is there: the content is complete before
// the name appears, and of two callers at the same moment exactly one succeeds. A path
// that exists gives ERROR_OPEN_FAILED.
APIRET PmCreateExclusiveFile(PCSZ path, const void* data, size_t size);
// Reads a file of at most limit bytes whole; a larger one gives ERROR_INVALID_PARAMETER.
// Only a plain file is read: a link, a pipe or a device is never opened through (it could
// hold the caller for ever) and gives ERROR_ACCESS_DENIED. identity, when given, is that of
// the file read.
APIRET PmReadSmallFile(PCSZ path, size_t limit, std::vector<uint8_t>* data, PmFileIdentity* identity = nullptr);
// Puts data, complete, in place of the file at path, but only while path still names the
// plain file of identity was (as PmReadSmallFile gave it): of callers that replace the same
// file at the same moment exactly one succeeds. ERROR_OPEN_FAILED when path names another
// file by now; ERROR_SHARING_VIOLATION when another caller kept replacing it too long.
APIRET PmReplaceFileIf(PCSZ path, const PmFileIdentity& was, const void* data, size_t size);
// Removes a file; a file that is not there is no error.
APIRET PmRemoveFile(PCSZ path);
// The names in a folder (not "." and ".."), in no order; empty when it cannot be read.
std::vector<std::string> PmListFolder(PCSZ path);
// Keeps a copy of source at target, which must not exist: a second link where both are on
// one file system, else a copy that keeps the source's modification time. An interrupted
// copy leaves nothing at target.
APIRET PmKeepCopy(PCSZ source, PCSZ target);

// This process, this machine and this user, as another running copy would see them.
long PmProcessId();
std::string PmHostName();
std::string PmUserName();
// Whether a process of that id runs on this machine (one we may not signal counts).
bool PmProcessRunning(long pid);

// Key presses and mouse clicks the program's windows have seen since it started, for
// telling when the person stopped typing.
ULONG PmQueryInputCount();
