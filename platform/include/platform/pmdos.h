// Control program services: shared memory for clipboard blocks, files, the safe save and
// the date and time. Thin wrappers over POSIX; every failure comes back as an error code.
#pragma once

#include "platform/pmtypes.h"

// ---- Error codes ----
constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_FILE_NOT_FOUND = 1;
constexpr APIRET ERROR_PATH_NOT_FOUND = 2;
constexpr APIRET ERROR_TOO_MANY_OPEN_FILES = 3;
constexpr APIRET ERROR_ACCESS_DENIED = 4;
constexpr APIRET ERROR_INVALID_HANDLE = 5;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 6;
constexpr APIRET ERROR_WRITE_PROTECT = 7;
constexpr APIRET ERROR_WRITE_FAULT = 8;
constexpr APIRET ERROR_READ_FAULT = 9;
constexpr APIRET ERROR_SHARING_VIOLATION = 10;
constexpr APIRET ERROR_INVALID_PARAMETER = 11;
constexpr APIRET ERROR_OPEN_FAILED = 12;
constexpr APIRET ERROR_DISK_FULL = 13;
constexpr APIRET ERROR_FILENAME_EXCED_RANGE = 14;
constexpr APIRET ERROR_INVALID_ADDRESS = 15;

// The system's reason for an error code, as a short sentence without a full stop ("No such
// file or directory"): the reason of the last failing file call when it gave this code.
PCSZ DosErrorText(APIRET rc);

// ---- Shared memory ----
// Blocks are always committed and zero-filled; the flags say how they may be used.
constexpr ULONG PAG_READ = 0x0001;
constexpr ULONG PAG_WRITE = 0x0002;
constexpr ULONG PAG_COMMIT = 0x0004;
constexpr ULONG OBJ_GETTABLE = 0x0008;
constexpr ULONG OBJ_GIVEABLE = 0x0010;

// Unnamed objects only (pszName must be null). The size of every block is kept, so the
// clipboard puts exactly cb bytes on it.
APIRET DosAllocSharedMem(PVOID* ppb, PCSZ pszName, ULONG cb, ULONG flag);
APIRET DosGetSharedMem(PVOID pb, ULONG flag);
APIRET DosFreeMem(PVOID pb);
// The size and flags of the block that starts at pb.
APIRET DosQueryMem(PVOID pb, ULONG* pcb, ULONG* pFlag);

// ---- Files ----
// What to do when the file exists and when it does not: one of each, ORed.
constexpr ULONG OPEN_ACTION_FAIL_IF_EXISTS = 0x0000;
constexpr ULONG OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
constexpr ULONG OPEN_ACTION_REPLACE_IF_EXISTS = 0x0002;
constexpr ULONG OPEN_ACTION_FAIL_IF_NEW = 0x0000;
constexpr ULONG OPEN_ACTION_CREATE_IF_NEW = 0x0004;

// Access and sharing, one of each, ORed. Access bits are read and write; sharing bits say
// what other handles may not do. Sharing is enforced between the handles of this process.
constexpr ULONG OPEN_ACCESS_READONLY = 0x0001;
constexpr ULONG OPEN_ACCESS_WRITEONLY = 0x0002;
constexpr ULONG OPEN_ACCESS_READWRITE = 0x0003;
constexpr ULONG OPEN_SHARE_DENYNONE = 0x0010;
constexpr ULONG OPEN_SHARE_DENYWRITE = 0x0030;
constexpr ULONG OPEN_SHARE_DENYREAD = 0x0050;
constexpr ULONG OPEN_SHARE_DENYREADWRITE = 0x0070;

constexpr ULONG FILE_NORMAL = 0x0000;

// What DosOpen did.
constexpr ULONG FILE_EXISTED = 1;
constexpr ULONG FILE_CREATED = 2;
constexpr ULONG FILE_TRUNCATED = 3;

// DosSetFilePtr origins.
constexpr ULONG FILE_BEGIN = 0;
constexpr ULONG FILE_CURRENT = 1;
constexpr ULONG FILE_END = 2;

// A missing file gives ERROR_FILE_NOT_FOUND, a missing directory ERROR_PATH_NOT_FOUND, an
// existing file with FAIL_IF_EXISTS (or a missing one with FAIL_IF_NEW where no reason is
// better) ERROR_OPEN_FAILED. cbFile is the size of a created or replaced file. peaop2 is
// not used (no extended attributes).
APIRET DosOpen(PCSZ pszFileName, HFILE* phf, ULONG* pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PVOID peaop2);
// Reads up to cb bytes; *pcbActual is 0 at the end of the file.
APIRET DosRead(HFILE hf, PVOID pBuffer, ULONG cb, ULONG* pcbActual);
// Writes all cb bytes or fails; *pcbActual counts what reached the file either way. A full
// device (or a file size limit) gives ERROR_DISK_FULL.
APIRET DosWrite(HFILE hf, const void* pBuffer, ULONG cb, ULONG* pcbActual);
APIRET DosSetFilePtr(HFILE hf, LONG ib, ULONG method, ULONG* pibActual);
// The handle is released even when the close reports an error.
APIRET DosClose(HFILE hf);

// ---- Safe save ----
// Writes a file beside its target and puts it in the target's place only when every write,
// the flush and the close succeeded; until then, and after any failure, the old file stays
// whole. A symbolic link is followed to the file it names (the link stays), and a replaced
// file keeps its permissions (and owner, where allowed).
struct PmSafeFile;
// Null on failure, with the reason in *err (which may be null).
PmSafeFile* PmSafeCreate(PCSZ path, APIRET* err);
// A failed write is remembered: later writes do nothing and the commit fails.
APIRET PmSafeWrite(PmSafeFile* file, const void* data, ULONG cb);
// Flushes, closes and renames over the target. Frees the object whatever the result.
APIRET PmSafeCommit(PmSafeFile* file);
// Drops the new file; the target is untouched. Frees the object; null does nothing.
void PmSafeAbort(PmSafeFile* file);
// Removes the temporary files that saves to path left when they were killed: only files of
// the safe save's own naming beside path's target, owned by this user, that no running save
// holds. Answers how many went.
int PmRemoveSafeLeftovers(PCSZ path);

// ---- Date and time ----
struct DATETIME {
    UCHAR hours;
    UCHAR minutes;
    UCHAR seconds;
    UCHAR hundredths;
    UCHAR day;
    UCHAR month;
    USHORT year;     // full year, e.g. 1994
    SHORT timezone;  // minutes west of UTC
    UCHAR weekday;   // 0 is Sunday
};

// The local date and time.
APIRET DosGetDateTime(DATETIME* pdt);

// Test hook: DosGetDateTime answers this record from now on; null: the real clock again.
void PmTestSetClock(const DATETIME* pdt);
