// Files over POSIX descriptors. Handles are slots with a generation count, so a closed
// handle is dead and never reaches a descriptor the process reused.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/pmdos.h"
#include "system/dos_errors.h"

namespace {

// Keeps the process's open files in one table and hands out handles that name a slot and its
// generation instead of the bare descriptor. DosOpen opens or creates the file, checks it against
// the other open slots and stores it through addFile; DosRead, DosWrite, DosSetFilePtr and
// DosClose find it again through fileOf. An fd below 0 marks a free slot, while dev and ino
// identify the file itself, so two names of one file still meet in the sharing check. Each Dos
// file call first clears the remembered errno, so the text behind an error code must be fetched
// before the next one.
struct OpenFile {
    int fd = -1;
    USHORT generation = 1;
    dev_t dev = 0;
    ino_t ino = 0;
    ULONG access = 0;
    ULONG share = 0;
};

constexpr ULONG kAccessRead = 0x0001;
constexpr ULONG kAccessWrite = 0x0002;
constexpr ULONG kAccessMask = kAccessRead | kAccessWrite;
// A mode without this bit is refused by DosOpen: 0x0021 (read, deny write) fails, while 0x0031
// passes.
constexpr ULONG kShareGiven = 0x0010;  // marks that a sharing mode was chosen at all
constexpr ULONG kDenyWrite = 0x0020;
constexpr ULONG kDenyRead = 0x0040;
constexpr ULONG kShareMask = kShareGiven | kDenyWrite | kDenyRead;
constexpr ULONG kIfExistsMask = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_REPLACE_IF_EXISTS;
// A handle holds its slot number in the low 16 bits and 0 stands for no slot, which leaves the
// numbers 1 to 0xFFFF.
constexpr size_t kMaxHandles = 0xFFFF;

// Slots are reused but not removed, so slot numbers stay stable. Adding one can move the whole
// vector, so a pointer from fileOf must not be kept across addFile.
std::vector<OpenFile>& files()
{
    static std::vector<OpenFile> table;
    return table;
}

// Splits the handle into slot number and generation: 0x00020001 is slot 1, generation 2. Returns
// null for number 0, a number past the table, a closed slot, or a slot that has since been given
// to another file.
OpenFile* fileOf(HFILE hf)
{
    const size_t index = hf & 0xFFFF;
    auto& table = files();
    if (index == 0 || index > table.size())
        return nullptr;
    OpenFile& f = table[index - 1];
    if (f.fd < 0 || f.generation != (hf >> 16))
        return nullptr;
    return &f;
}

bool reads(ULONG access) { return (access & kAccessRead) != 0; }
bool writes(ULONG access) { return (access & kAccessWrite) != 0; }
bool deniesRead(ULONG share) { return (share & kDenyRead) != 0; }
bool deniesWrite(ULONG share) { return (share & kDenyWrite) != 0; }

// Whether another handle of this process on the same file forbids this access, or is
// forbidden by this sharing mode.
bool sharingConflict(dev_t dev, ino_t ino, ULONG access, ULONG share)
{
    for (const OpenFile& f : files()) {
        if (f.fd < 0 || f.dev != dev || f.ino != ino)
            continue;
        // Both directions count, so the order of opening does not matter: a writer is refused
        // while a reader denies writing, and a reader that denies writing is refused while a
        // writer is open.
        if ((reads(access) && deniesRead(f.share)) || (writes(access) && deniesWrite(f.share)) ||
            (reads(f.access) && deniesRead(share)) || (writes(f.access) && deniesWrite(share)))
            return true;
    }
    return false;
}

// Takes the first free slot, else appends one. The first file gets handle 0x00010001; once it is
// closed, the next gets 0x00020001, so the old value no longer matches. A full table gives
// NULLHANDLE, and the descriptor then still belongs to the caller.
HFILE addFile(const OpenFile& file)
{
    auto& table = files();
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].fd < 0) {
            // Worked out before the slot is overwritten, because the assignment below replaces the
            // old generation with the one in file.
            const USHORT generation = static_cast<USHORT>(table[i].generation + 1 == 0 ? 1 : table[i].generation + 1);
            table[i] = file;
            table[i].generation = generation;
            return static_cast<HFILE>((i + 1) | (static_cast<ULONG>(generation) << 16));
        }
    }
    if (table.size() >= kMaxHandles)
        return NULLHANDLE;
    table.push_back(file);
    return static_cast<HFILE>(table.size() | (1u << 16));
}

}  // namespace

namespace pm {

namespace {
// The errno behind the last code made from one, for the reason shown to the user.
int g_lastErrno = 0;
// Ties g_lastErrno to the code it produced, so errorText does not give that reason for a different
// code.
APIRET g_lastCode = NO_ERROR;

APIRET codeFromErrno(int error, APIRET fallback);
}  // namespace

void forgetLastError()
{
    g_lastErrno = 0;
    g_lastCode = NO_ERROR;
}

// Besides translating, stores errno and code together for errorText. The two globals have no lock,
// so other threads go through codeOfErrno.
APIRET errorFromErrno(int error, APIRET fallback)
{
    APIRET rc = codeFromErrno(error, fallback);
    g_lastErrno = error;
    g_lastCode = rc;
    return rc;
}

APIRET codeOfErrno(int error, APIRET fallback)
{
    return codeFromErrno(error, fallback);
}

// A size of 0 succeeds without calling write. After a failure part of the data may already be in
// the file, and the caller is not told how much.
APIRET writeFully(int fd, const void* data, size_t size, bool remember)
{
    const char* p = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return remember ? errorFromErrno(errno, ERROR_WRITE_FAULT) : codeOfErrno(errno, ERROR_WRITE_FAULT);
        }
        // No errno comes with a zero count, so nothing is remembered and errorText falls back to
        // its usual text for a full disk.
        if (n == 0)
            return ERROR_DISK_FULL;
        done += static_cast<size_t>(n);
    }
    return NO_ERROR;
}

namespace {
// Several errno values share one code, so the translation cannot be reversed; this is why
// errorFromErrno keeps the original value too.
APIRET codeFromErrno(int error, APIRET fallback)
{
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    default:
        return fallback;
    }
}
}  // namespace

PCSZ errorText(APIRET rc)
{
    // The exact reason wins when the code matches the last one: after EFBIG, ERROR_DISK_FULL reads
    // as a file too large, not as a full device. The text may be overwritten by a later strerror
    // call, so copy it to keep it.
    if (rc != NO_ERROR && rc == g_lastCode && g_lastErrno != 0)
        return std::strerror(g_lastErrno);
    switch (rc) {
    case NO_ERROR:
        return "Success";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return std::strerror(EACCES);
    case ERROR_WRITE_PROTECT:
        return std::strerror(EROFS);
    case ERROR_DISK_FULL:
        return std::strerror(ENOSPC);
    case ERROR_TOO_MANY_OPEN_FILES:
        return std::strerror(EMFILE);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::strerror(ENAMETOOLONG);
    case ERROR_NOT_ENOUGH_MEMORY:
        return std::strerror(ENOMEM);
    case ERROR_INVALID_HANDLE:
        return std::strerror(EBADF);
    default:
        return std::strerror(EIO);
    }
}

APIRET missingFileError(const std::string& path)
{
    // A name without a slash lies in the current directory, so only the file can be missing. For
    // "/a/b/c.txt" the directory checked is "/a/b"; for "/c.txt" it is "/", which the plain cut
    // would leave empty.
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ERROR_FILE_NOT_FOUND;
    const std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
}

}  // namespace pm

APIRET DosOpen(PCSZ pszFileName, HFILE* phf, ULONG* pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PVOID /*peaop2*/)
{
    pm::forgetLastError();
    if (!phf || !pszFileName)
        return ERROR_INVALID_PARAMETER;
    *phf = NULLHANDLE;
    if (pulAction)
        *pulAction = 0;
    const ULONG ifExists = fsOpenFlags & kIfExistsMask;
    const ULONG ifNew = fsOpenFlags & OPEN_ACTION_CREATE_IF_NEW;
    const ULONG access = fsOpenMode & kAccessMask;
    const ULONG share = fsOpenMode & kShareMask;
    // Refuses unknown flag bits, opening and replacing at once, and the pair that fails both for
    // an existing and for a new file, since such a call could not succeed.
    if ((fsOpenFlags & ~(kIfExistsMask | OPEN_ACTION_CREATE_IF_NEW)) != 0 || ifExists == kIfExistsMask ||
        (ifExists == OPEN_ACTION_FAIL_IF_EXISTS && ifNew == OPEN_ACTION_FAIL_IF_NEW))
        return ERROR_INVALID_PARAMETER;
    if ((fsOpenMode & ~(kAccessMask | kShareMask)) != 0 || access == 0 || (share & kShareGiven) == 0 ||
        ulAttribute != FILE_NORMAL)
        return ERROR_INVALID_PARAMETER;
    // Replacing a file needs write access to it.
    if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS && !writes(access))
        return ERROR_INVALID_PARAMETER;

    const int accmode = access == OPEN_ACCESS_READWRITE ? O_RDWR : access == OPEN_ACCESS_WRITEONLY ? O_WRONLY : O_RDONLY;
    // O_CLOEXEC keeps the descriptor out of programs started by exec, and O_NOCTTY keeps a
    // terminal opened by name from becoming the controlling one. O_TRUNC is left out because the
    // checks after opening may still refuse the call, and the contents must survive that.
    const int base = accmode | O_CLOEXEC | O_NOCTTY;
    const std::string path = pszFileName;
    ULONG action = FILE_EXISTED;
    int fd = -1;
    // Opening first and creating exclusively after tells an existing file from a new one
    // without a race that would replace a file created meanwhile.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        do
            fd = ::open(path.c_str(), base);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            action = FILE_EXISTED;
            break;
        }
        if (errno != ENOENT)
            return pm::errorFromErrno(errno, ERROR_OPEN_FAILED);
        // This path records no errno; both codes it can return have a usual text in errorText.
        if (ifNew != OPEN_ACTION_CREATE_IF_NEW)
            return pm::missingFileError(path);
        do
            fd = ::open(path.c_str(), base | O_CREAT | O_EXCL, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            action = FILE_CREATED;
            break;
        }
        // The exclusive create reports ENOENT when a directory on the way is missing, which
        // differs from the missing file of the first open.
        if (errno == ENOENT)
            return ERROR_PATH_NOT_FOUND;
        // EEXIST means the name appeared after the first open, so the loop goes round once more to
        // open it as an existing file.
        if (errno != EEXIST)
            return pm::errorFromErrno(errno, ERROR_OPEN_FAILED);
    }
    // Reached when both rounds found no file to open and yet could not create one, as with a
    // symbolic link whose target is missing.
    if (fd < 0)
        return ERROR_OPEN_FAILED;

    struct stat st {};
    // A directory can be opened for reading, so it has to be turned away here; opening one for
    // writing has already failed above.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return pm::errorFromErrno(EISDIR, ERROR_ACCESS_DENIED);
    }
    if (action == FILE_EXISTED && ifExists == OPEN_ACTION_FAIL_IF_EXISTS) {
        ::close(fd);
        return ERROR_OPEN_FAILED;
    }
    // Checked only now because device and inode are known from the open descriptor. The new file
    // is not in the table yet, so it cannot conflict with itself.
    if (sharingConflict(st.st_dev, st.st_ino, access, share)) {
        ::close(fd);
        return ERROR_SHARING_VIOLATION;
    }
    // Changes the size only after every refusal above has passed. With cbFile 0 a replaced file is
    // emptied; an existing file that is merely opened keeps its size and cbFile is ignored.
    // Devices and pipes are not regular files and skip the resize.
    if (action == FILE_CREATED || ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) {
        if (S_ISREG(st.st_mode) && ftruncate(fd, static_cast<off_t>(cbFile)) != 0) {
            // Taken before close, which may change errno.
            const APIRET rc = pm::errorFromErrno(errno, ERROR_OPEN_FAILED);
            ::close(fd);
            return rc;
        }
        if (action == FILE_EXISTED)
            action = FILE_TRUNCATED;
    }
    OpenFile file;
    file.fd = fd;
    file.dev = st.st_dev;
    file.ino = st.st_ino;
    file.access = access;
    file.share = share;
    const HFILE hf = addFile(file);
    if (hf == NULLHANDLE) {
        ::close(fd);
        return ERROR_TOO_MANY_OPEN_FILES;
    }
    *phf = hf;
    if (pulAction)
        *pulAction = action;
    return NO_ERROR;
}

APIRET DosRead(HFILE hf, PVOID pBuffer, ULONG cb, ULONG* pcbActual)
{
    pm::forgetLastError();
    // Cleared before the checks, so a refused call reports 0 bytes instead of an old count.
    if (pcbActual)
        *pcbActual = 0;
    OpenFile* f = fileOf(hf);
    if (!f)
        return ERROR_INVALID_HANDLE;
    if (!pcbActual || (!pBuffer && cb != 0))
        return ERROR_INVALID_PARAMETER;
    if (!reads(f->access))
        return ERROR_ACCESS_DENIED;
    char* out = static_cast<char*>(pBuffer);
    ULONG done = 0;
    // Goes on after short reads until cb bytes are in or the file ends. End of file is no error:
    // asking for 100 bytes with 30 left gives NO_ERROR and a count of 30, and the next call gives
    // 0.
    while (done < cb) {
        const ssize_t n = ::read(f->fd, out + done, cb - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *pcbActual = done;
            // The bytes read before the fault are already in the buffer and counted in pcbActual.
            return pm::errorFromErrno(errno, ERROR_READ_FAULT);
        }
        if (n == 0)
            break;
        done += static_cast<ULONG>(n);
    }
    *pcbActual = done;
    return NO_ERROR;
}

APIRET DosWrite(HFILE hf, const void* pBuffer, ULONG cb, ULONG* pcbActual)
{
    pm::forgetLastError();
    if (pcbActual)
        *pcbActual = 0;
    OpenFile* f = fileOf(hf);
    if (!f)
        return ERROR_INVALID_HANDLE;
    if (!pcbActual || (!pBuffer && cb != 0))
        return ERROR_INVALID_PARAMETER;
    if (!writes(f->access))
        return ERROR_ACCESS_DENIED;
    const char* in = static_cast<const char*>(pBuffer);
    ULONG done = 0;
    // Has its own loop instead of using writeFully because the caller must learn how many bytes
    // were written before a failure.
    while (done < cb) {
        const ssize_t n = ::write(f->fd, in + done, cb - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *pcbActual = done;
            return pm::errorFromErrno(errno, ERROR_WRITE_FAULT);
        }
        if (n == 0) {
            *pcbActual = done;
            return ERROR_DISK_FULL;
        }
        done += static_cast<ULONG>(n);
    }
    *pcbActual = done;
    return NO_ERROR;
}

APIRET DosSetFilePtr(HFILE hf, LONG ib, ULONG method, ULONG* pibActual)
{
    pm::forgetLastError();
    OpenFile* f = fileOf(hf);
    if (!f)
        return ERROR_INVALID_HANDLE;
    const int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
    if (whence < 0)
        return ERROR_INVALID_PARAMETER;
    // The offset is signed: -4 from FILE_END in a file of 100 bytes gives position 96. A result
    // before the start fails, while one past the end is allowed and does not grow the file by
    // itself.
    const off_t pos = lseek(f->fd, ib, whence);
    if (pos < 0)
        return ERROR_INVALID_PARAMETER;
    // Positions beyond what a ULONG holds cannot be reported.
    if (pos > static_cast<off_t>(0xFFFFFFFFu))
        return ERROR_INVALID_PARAMETER;
    if (pibActual)
        *pibActual = static_cast<ULONG>(pos);
    return NO_ERROR;
}

APIRET DosClose(HFILE hf)
{
    pm::forgetLastError();
    OpenFile* f = fileOf(hf);
    if (!f)
        return ERROR_INVALID_HANDLE;
    const int fd = f->fd;
    // The slot is freed before close runs, so the handle is dead whatever close reports. Its
    // generation stays for addFile to count on from.
    f->fd = -1;
    // On Linux the descriptor is gone even when close reports an error: never retry.
    if (::close(fd) != 0 && errno != EINTR)
        return pm::errorFromErrno(errno, ERROR_WRITE_FAULT);
    return NO_ERROR;
}

PCSZ DosErrorText(APIRET rc)
{
    return pm::errorText(rc);
}
