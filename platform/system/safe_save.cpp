// The safe save: a new file is written beside its target and renamed over it only when
// everything reached the disk, so a failed save never leaves a half-written file behind.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "platform/pmdos.h"
#include "platform/pmsys.h"
#include "system/dos_errors.h"

struct PmSafeFile {
    int fd = -1;
    std::string tempPath;
    std::string targetPath;
    APIRET failure = NO_ERROR;
};

namespace {

// Linux gives up after 40 links; so do we.
constexpr int kMaxLinks = 40;
// Keeps the temporary name within a directory entry's limit of 255 bytes.
constexpr size_t kMaxBaseInTempName = 200;

// The file a chain of symbolic links ends at; the path itself when it is no link. A link
// that points nowhere yet gives the path where the file will be created.
APIRET resolveTarget(const std::string& path, std::string* target)
{
    std::string p = path;
    for (int depth = 0; depth <= kMaxLinks; ++depth) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                *target = p;
                return NO_ERROR;
            }
            return pm::errorFromErrno(errno, ERROR_OPEN_FAILED);
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = p;
            return NO_ERROR;
        }
        std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = readlink(p.c_str(), buffer.data(), buffer.size());
        if (n < 0 || static_cast<size_t>(n) >= buffer.size())
            return ERROR_OPEN_FAILED;
        std::string link(buffer.data(), static_cast<size_t>(n));
        if (link.empty())
            return ERROR_PATH_NOT_FOUND;
        p = link.front() == '/' ? link : PmFolderOf(p) + "/" + link;
    }
    return ERROR_PATH_NOT_FOUND;
}

mode_t currentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

}  // namespace

PmSafeFile* PmSafeCreate(PCSZ path, APIRET* err)
{
    pm::forgetLastError();
    APIRET ignored = NO_ERROR;
    APIRET& rc = err ? *err : ignored;
    rc = NO_ERROR;
    if (!path || !*path) {
        rc = ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    std::string target;
    rc = resolveTarget(path, &target);
    if (rc != NO_ERROR)
        return nullptr;

    struct stat st {};
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists) {
        // Renaming over a directory or a device would not be a save of a file.
        if (!S_ISREG(st.st_mode)) {
            rc = S_ISDIR(st.st_mode) ? pm::errorFromErrno(EISDIR, ERROR_ACCESS_DENIED) : ERROR_ACCESS_DENIED;
            return nullptr;
        }
        // A file its owner made read-only is not replaced behind their back.
        if (access(target.c_str(), W_OK) != 0) {
            rc = pm::errorFromErrno(errno, ERROR_ACCESS_DENIED);
            return nullptr;
        }
    } else if (errno != ENOENT) {
        rc = pm::errorFromErrno(errno, ERROR_OPEN_FAILED);
        return nullptr;
    } else {
        rc = pm::missingFileError(target);
        if (rc == ERROR_PATH_NOT_FOUND)
            return nullptr;
        rc = NO_ERROR;
    }

    std::string temp = pm::safeTempPrefix(target) + "XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    // Held until the file is renamed or dropped: a file of this naming that nobody holds
    // is the leftover of a save that was killed.
    if (fd >= 0)
        flock(fd, LOCK_EX | LOCK_NB);
    if (fd < 0) {
        rc = pm::errorFromErrno(errno, ERROR_OPEN_FAILED);
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    if (exists) {
        // The owner can only be kept where we may give files away; the mode always.
        if (fchown(fd, st.st_uid, st.st_gid) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    if (fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~currentUmask())) != 0) {
        rc = pm::errorFromErrno(errno, ERROR_ACCESS_DENIED);
        ::close(fd);
        unlink(temp.c_str());
        return nullptr;
    }
    auto* file = new PmSafeFile;
    file->fd = fd;
    file->tempPath = temp;
    file->targetPath = target;
    return file;
}

APIRET PmSafeWrite(PmSafeFile* file, const void* data, ULONG cb)
{
    if (!file || file->fd < 0)
        return ERROR_INVALID_HANDLE;
    if (file->failure != NO_ERROR)
        return file->failure;
    if (!data && cb != 0)
        return ERROR_INVALID_PARAMETER;
    file->failure = pm::writeFully(file->fd, data, cb, true);
    return file->failure;
}

APIRET PmSafeCommit(PmSafeFile* file)
{
    pm::forgetLastError();
    if (!file || file->fd < 0)
        return ERROR_INVALID_HANDLE;
    APIRET rc = file->failure;
    // Data that only sits in the page cache could vanish after the rename in a crash.
    if (rc == NO_ERROR && fsync(file->fd) != 0)
        rc = pm::errorFromErrno(errno, ERROR_WRITE_FAULT);
    const int fd = file->fd;
    file->fd = -1;
    // Renamed while still open, so that the file is held until it has its new name; the
    // data reached the disk already, so the close has nothing left to report.
    if (rc == NO_ERROR && rename(file->tempPath.c_str(), file->targetPath.c_str()) != 0)
        rc = pm::errorFromErrno(errno, ERROR_ACCESS_DENIED);
    ::close(fd);
    if (rc != NO_ERROR) {
        unlink(file->tempPath.c_str());
    } else {
        // Makes the rename itself durable; a failure here leaves a complete file either way.
        const int dir = ::open(PmFolderOf(file->targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            ::close(dir);
        }
    }
    delete file;
    return rc;
}

void PmSafeAbort(PmSafeFile* file)
{
    if (!file)
        return;
    if (file->fd >= 0)
        ::close(file->fd);
    unlink(file->tempPath.c_str());
    delete file;
}

int PmRemoveSafeLeftovers(PCSZ path)
{
    std::string target;
    if (!path || !*path || resolveTarget(path, &target) != NO_ERROR)
        return 0;
    const std::string prefix = pm::safeTempPrefix(target);
    const std::string folder = PmFolderOf(target);
    const std::string namePrefix = prefix.substr(folder.size() + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> candidates;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() == namePrefix.size() + 6 && name.compare(0, namePrefix.size(), namePrefix) == 0)
            candidates.push_back(folder + "/" + name);
    }
    closedir(dir);
    int removed = 0;
    const time_t now = time(nullptr);
    for (const std::string& candidate : candidates) {
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        struct stat named {};
        // Only our own plain files, held by no running save; an empty one that was made a
        // moment ago may belong to a save that has not taken hold of it yet.
        const bool leftover = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                              flock(fd, LOCK_EX | LOCK_NB) == 0 && !(st.st_size == 0 && now - st.st_mtime < 10) &&
                              lstat(candidate.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
                              named.st_ino == st.st_ino;
        if (leftover && unlink(candidate.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

std::string PmResolveLinks(PCSZ path)
{
    std::string target;
    if (!path || resolveTarget(path, &target) != NO_ERROR)
        return path ? path : "";
    return target;
}

std::string pm::safeTempPrefix(const std::string& target)
{
    std::string base = PmFileNameOf(target);
    if (base.size() > kMaxBaseInTempName)
        base.resize(kMaxBaseInTempName);
    return PmFolderOf(target) + "/." + base + ".pmsave-";
}
