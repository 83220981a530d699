// System services on POSIX, usable from any thread (see pmsys.h).
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/pmdos.h"
#include "platform/pmsys.h"
#include "system/dos_errors.h"

namespace {

// Raised by noteInput, read by PmQueryInputCount, possibly on different threads. Relaxed order is
// enough because no other data is published through the count.
std::atomic<ULONG> g_inputCount{0};

// Pass errno before any further system call: the callers convert or save it before they close or
// unlink, since either may overwrite it.
APIRET fromErrno(int error, APIRET fallback)
{
    return pm::codeOfErrno(error, fallback);
}

// A hidden file beside path, named as the safe save names its own, open for writing.
int createBeside(const std::string& path, std::string* temp, mode_t mode)
{
    *temp = pm::safeTempPrefix(path) + "XXXXXX";
    // mkostemp writes the chosen letters over the six X in place, so from here on *temp is the
    // real name, the one to rename or unlink.
    const int fd = mkostemp(temp->data(), O_CLOEXEC);
    // mkostemp gives the file mode 0600, and fchmod sets the wanted mode exactly, with no umask
    // applied. After a failed mkostemp nothing is called, so the caller still finds its errno.
    if (fd >= 0)
        fchmod(fd, mode);
    return fd;
}

// A rename is a change to the folder, which flushing the file itself does not cover. Failure goes
// unreported because the file already stands complete under its name.
void syncFolder(const std::string& path)
{
    const int dir = ::open(PmFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
}

// Writes the temporary file whole and flushed; removes it on failure.
APIRET fillTemp(int fd, const std::string& temp, const void* data, size_t size, bool flush)
{
    // Takes over fd: it is closed on every path, so the caller must not use it again. With size 0
    // it only finishes a file that was written before.
    APIRET rc = pm::writeFully(fd, data, size, false);
    if (rc == NO_ERROR && flush && fsync(fd) != 0)
        rc = fromErrno(errno, ERROR_WRITE_FAULT);
    // Some file systems report a failed write only at the close, so that counts too, unless an
    // earlier error is already held. EINTR is let pass: Linux has released the descriptor by then,
    // and closing again could hit one that another thread just opened.
    if (::close(fd) != 0 && rc == NO_ERROR && errno != EINTR)
        rc = fromErrno(errno, ERROR_WRITE_FAULT);
    if (rc != NO_ERROR)
        unlink(temp.c_str());
    return rc;
}

PmFileIdentity identityOf(const struct stat& st)
{
    PmFileIdentity id;
    id.exists = true;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<uint64_t>(st.st_size);
    // Seconds are widened before the multiplication so that the product is 64 bits wide: 5 s and
    // 20 ns give 5000000020.
    id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

// Opens a file the program keeps for itself, for reading, only when it is a plain file: a
// link is not followed, and a pipe planted in its place cannot hold the open or the read.
int openPlain(PCSZ path, struct stat* st)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            errno = EACCES;  // a link in the file's place
        return -1;
    }
    // The check is made on the open descriptor, not on the path, so it holds for the very file
    // that will be read even if the name changes hands meanwhile.
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        // Set after the close, which could change errno; the callers build their result from it.
        errno = EACCES;
        return -1;
    }
    return fd;
}

}  // namespace

namespace pm {
// Told by the input filter for every key press and mouse click.
void noteInput()
{
    g_inputCount.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace pm

// Follows links, unlike openPlain, so a link gives the identity of the file it leads to. Every
// failure of stat, not just a missing file, gives the identity as constructed.
PmFileIdentity PmQueryFileIdentity(PCSZ path)
{
    PmFileIdentity id;
    struct stat st {};
    if (!path || stat(path, &st) != 0)
        return id;
    return identityOf(st);
}

std::string PmFileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Never empty, so a name can be joined on: "b.txt" gives ".", "/b.txt" gives "/" and "/a/b.txt"
// gives "/a".
std::string PmFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Only the folder is resolved, so the file need not exist yet, and a link in the last place keeps
// its own name.
std::string PmAbsolutePath(PCSZ path)
{
    if (!path || !*path)
        return std::string();
    const std::string p = path;
    const std::string folder = PmFolderOf(p);
    char resolved[PATH_MAX];
    // resolved[1] is zero only for the root, which already ends in a slash: "/" and "b" make "/b",
    // while "/a" and "b" make "/a/b".
    if (realpath(folder.c_str(), resolved))
        return std::string(resolved) + (resolved[1] ? "/" : "") + PmFileNameOf(p);
    if (p[0] == '/')
        return p;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return p;
    return std::string(cwd) + "/" + p;
}

namespace {

// An XDG folder: the variable when it holds an absolute path, else under the home folder.
std::string xdgFolder(const char* variable, const char* underHome)
{
    const char* set = std::getenv(variable);
    if (set && set[0] == '/')
        return std::string(set) + "/pmtessary";
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else {
        passwd pw{};
        passwd* found = nullptr;
        char buffer[4096];
        // pw_dir points into buffer, so it is copied into base before the block ends.
        if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
            base = found->pw_dir;
        else
            base = "/tmp";
    }
    return base + underHome + "/pmtessary";
}

}  // namespace

std::string PmStateFolder()
{
    return xdgFolder("XDG_STATE_HOME", "/.local/state");
}

std::string PmConfigFolder()
{
    return xdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string PmDataFolder()
{
    return xdgFolder("XDG_DATA_HOME", "/.local/share");
}

APIRET PmMakeFolders(PCSZ path)
{
    if (!path || !*path)
        return ERROR_PATH_NOT_FOUND;
    std::string p = path;
    // Each prefix that ends before a slash or at the end of the path is made in turn: "/a/b" makes
    // "/a", then "/a/b". Starting at 1 skips the root. Mode 0700 reaches new folders only;
    // existing ones keep theirs.
    for (size_t at = 1; at <= p.size(); ++at) {
        if (at != p.size() && p[at] != '/')
            continue;
        const std::string part = p.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return fromErrno(errno, ERROR_PATH_NOT_FOUND);
    }
    // EEXIST was accepted above, but a plain file in the way gives it as well, so the finished
    // path is checked to be a folder.
    struct stat st {};
    if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode))
        return ERROR_PATH_NOT_FOUND;
    return NO_ERROR;
}

APIRET PmWriteWholeFile(PCSZ path, const void* data, size_t size)
{
    const PmBytes whole{data, size};
    return PmWriteWholeFile(path, &whole, 1);
}

// The pieces are written back to back into a temporary file that is flushed and then renamed, so
// path holds either the old content or all of the new. A count of 0 makes an empty file. If path
// is a link, the rename replaces the link itself.
APIRET PmWriteWholeFile(PCSZ path, const PmBytes* pieces, size_t count)
{
    if (!path || !*path || (!pieces && count))
        return ERROR_INVALID_PARAMETER;
    for (size_t i = 0; i < count; ++i)
        if (!pieces[i].data && pieces[i].size)
            return ERROR_INVALID_PARAMETER;
    std::string temp;
    const int fd = createBeside(path, &temp, 0600);
    if (fd < 0)
        return fromErrno(errno, ERROR_OPEN_FAILED);
    APIRET rc = NO_ERROR;
    for (size_t i = 0; i < count && rc == NO_ERROR; ++i)
        rc = pm::writeFully(fd, pieces[i].data, pieces[i].size, false);
    if (rc != NO_ERROR) {
        ::close(fd);
        unlink(temp.c_str());
        return rc;
    }
    // The content is already written; this call flushes and closes the file, and removes it on
    // failure.
    rc = fillTemp(fd, temp, nullptr, 0, true);
    if (rc != NO_ERROR)
        return rc;
    if (rename(temp.c_str(), path) != 0) {
        rc = fromErrno(errno, ERROR_ACCESS_DENIED);
        unlink(temp.c_str());
        return rc;
    }
    syncFolder(path);
    return NO_ERROR;
}

// ERROR_OPEN_FAILED tells the caller that the name was taken; an existing file is never
// overwritten. The content is not flushed to disk.
APIRET PmCreateExclusiveFile(PCSZ path, const void* data, size_t size)
{
    if (!path || !*path || (!data && size))
        return ERROR_INVALID_PARAMETER;
    std::string temp;
    const int fd = createBeside(path, &temp, 0644);
    if (fd < 0)
        return fromErrno(errno, ERROR_OPEN_FAILED);
    APIRET rc = fillTemp(fd, temp, data, size, false);
    if (rc != NO_ERROR)
        return rc;
    // A link fails when the name is taken, and the file is whole before it has the name.
    if (link(temp.c_str(), path) == 0) {
        unlink(temp.c_str());
        return NO_ERROR;
    }
    const int error = errno;
    unlink(temp.c_str());
    if (error == EEXIST)
        return ERROR_OPEN_FAILED;
    // Only the errors that can mean hard links are not supported lead on to the second way; others
    // are final.
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS)
        return fromErrno(error, ERROR_ACCESS_DENIED);
    // A file system without hard links: the name first, then the content.
    const int direct = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (direct < 0)
        return errno == EEXIST ? ERROR_OPEN_FAILED : fromErrno(errno, ERROR_ACCESS_DENIED);
    rc = pm::writeFully(direct, data, size, false);
    ::close(direct);
    // O_EXCL proved that this call made the file, so removing it after a failed write cannot hit
    // someone else's and frees the name again.
    if (rc != NO_ERROR)
        unlink(path);
    return rc;
}

APIRET PmReadSmallFile(PCSZ path, size_t limit, std::vector<uint8_t>* data, PmFileIdentity* identity)
{
    if (!path || !data)
        return ERROR_INVALID_PARAMETER;
    data->clear();
    struct stat st {};
    const int fd = openPlain(path, &st);
    if (fd < 0)
        return fromErrno(errno, ERROR_OPEN_FAILED);
    // Taken before the first read, so that a change made during or after the reading no longer
    // matches when PmReplaceFileIf compares.
    if (identity)
        *identity = identityOf(st);
    APIRET rc = NO_ERROR;
    char piece[65536];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            rc = fromErrno(errno, ERROR_READ_FAULT);
            break;
        }
        if (n == 0)
            break;
        // Counts the bytes really read, not st_size, because the file may grow meanwhile. The
        // limit itself is allowed: with 100, a file of 100 bytes passes and one of 101 fails with
        // no data returned.
        if (data->size() + static_cast<size_t>(n) > limit) {
            rc = ERROR_INVALID_PARAMETER;
            break;
        }
        data->insert(data->end(), piece, piece + n);
    }
    ::close(fd);
    if (rc != NO_ERROR)
        data->clear();
    return rc;
}

// Replaces the file only if it is still the one that was identified as was. ERROR_OPEN_FAILED
// means it is gone or changed, so the caller must read again; ERROR_SHARING_VIOLATION means
// another holder kept the lock throughout.
APIRET PmReplaceFileIf(PCSZ path, const PmFileIdentity& was, const void* data, size_t size)
{
    if (!path || !*path || (!data && size))
        return ERROR_INVALID_PARAMETER;
    struct stat held {};
    const int fd = openPlain(path, &held);
    if (fd < 0)
        return ERROR_OPEN_FAILED;  // gone, or something else is there now: to be looked at again
    // Whoever holds the old file replaces it; the others wait and then find a new file there.
    APIRET rc = ERROR_SHARING_VIOLATION;
    // 300 tries with 10 ms between them wait about 3 seconds. Polling bounds the wait, which a
    // blocking flock would not.
    for (int tries = 0; tries < 300; ++tries) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            rc = NO_ERROR;
            break;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            rc = fromErrno(errno, ERROR_ACCESS_DENIED);
            break;
        }
        usleep(10000);
    }
    // Held, it is still the file that was read, and still under its name.
    struct stat named {};
    // A holder that went first has renamed a new file into place, while fd still refers to the old
    // one. Since fd keeps the old file alive, its inode number cannot have been reused, and the
    // comparison shows the difference.
    if (rc == NO_ERROR && (!(identityOf(held) == was) || lstat(path, &named) != 0 || named.st_dev != held.st_dev ||
                           named.st_ino != held.st_ino))
        rc = ERROR_OPEN_FAILED;
    // The lock lasts until fd is closed after the rename. Released earlier, a waiting caller could
    // still find the old file under the name and replace it too.
    if (rc == NO_ERROR) {
        std::string temp;
        const int out = createBeside(path, &temp, 0644);
        rc = out < 0 ? fromErrno(errno, ERROR_OPEN_FAILED) : fillTemp(out, temp, data, size, false);
        if (rc == NO_ERROR && rename(temp.c_str(), path) != 0) {
            rc = fromErrno(errno, ERROR_ACCESS_DENIED);
            unlink(temp.c_str());
        }
    }
    ::close(fd);
    return rc;
}

// A file that is already missing counts as removed.
APIRET PmRemoveFile(PCSZ path)
{
    if (!path)
        return ERROR_INVALID_PARAMETER;
    if (unlink(path) != 0 && errno != ENOENT)
        return fromErrno(errno, ERROR_ACCESS_DENIED);
    return NO_ERROR;
}

// Names come in the folder's own order, unsorted and with hidden files among them. A folder that
// cannot be opened looks the same as an empty one.
std::vector<std::string> PmListFolder(PCSZ path)
{
    std::vector<std::string> names;
    DIR* d = path ? opendir(path) : nullptr;
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    }
    closedir(d);
    return names;
}

// Tries a hard link first, which copies nothing and keeps the old content when source is later
// replaced by a rename; a write in place would reach both names. An existing target is never
// overwritten.
APIRET PmKeepCopy(PCSZ source, PCSZ target)
{
    if (!source || !target)
        return ERROR_INVALID_PARAMETER;
    // The file a link names is what is kept, never the link.
    if (linkat(AT_FDCWD, source, AT_FDCWD, target, AT_SYMLINK_FOLLOW) == 0)
        return NO_ERROR;
    if (errno == EEXIST)
        return ERROR_OPEN_FAILED;
    if (errno == ENOENT)
        return ERROR_FILE_NOT_FOUND;
    // Reached when the link failed for another reason, for example because target is on a
    // different file system: the content is copied instead.
    const int in = ::open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fromErrno(errno, ERROR_OPEN_FAILED);
    struct stat st {};
    fstat(in, &st);
    std::string temp;
    const int out = createBeside(target, &temp, 0600);
    if (out < 0) {
        const APIRET rc = fromErrno(errno, ERROR_OPEN_FAILED);
        ::close(in);
        return rc;
    }
    APIRET rc = NO_ERROR;
    std::vector<char> piece(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            rc = fromErrno(errno, ERROR_READ_FAULT);
            break;
        }
        if (n == 0)
            break;
        rc = pm::writeFully(out, piece.data(), static_cast<size_t>(n), false);
        if (rc != NO_ERROR)
            break;
    }
    ::close(in);
    if (rc == NO_ERROR) {
        // The copy takes over the source's times, set after the last write because writing would
        // move them again.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        if (fsync(out) != 0)
            rc = fromErrno(errno, ERROR_WRITE_FAULT);
    }
    if (::close(out) != 0 && rc == NO_ERROR && errno != EINTR)
        rc = fromErrno(errno, ERROR_WRITE_FAULT);
    // link refuses a name that was taken during the copying, where rename would replace it. The
    // temporary name is dropped afterwards either way; on success the content lives on under
    // target.
    if (rc == NO_ERROR && link(temp.c_str(), target) != 0)
        rc = errno == EEXIST ? ERROR_OPEN_FAILED : fromErrno(errno, ERROR_ACCESS_DENIED);
    unlink(temp.c_str());
    return rc;
}

long PmProcessId()
{
    return static_cast<long>(getpid());
}

std::string PmHostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte of the zeroed buffer is held back, so the name stays terminated even when it
    // is cut off.
    if (gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "localhost";
    return name;
}

std::string PmUserName()
{
    passwd pw{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    return std::to_string(static_cast<unsigned long>(getuid()));
}

bool PmProcessRunning(long pid)
{
    // To kill, 0 and negative numbers mean process groups, and a value above INT_MAX would become
    // another pid in the cast.
    if (pid <= 0 || pid > INT_MAX)
        return false;
    // Signal 0 sends nothing and only checks. EPERM means that the process exists but belongs to
    // someone else.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    // A process that has ended but is not yet reaped (its parent has not waited for it)
    // still answers: its state in /proc tells.
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    char stat[256];
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    // Without a readable state the answer of kill stands.
    if (fd < 0)
        return true;
    const ssize_t n = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (n <= 0)
        return true;
    stat[n] = 0;
    // "pid (name) S ...": the name may hold spaces and parentheses, so the state follows the last ')'.
    const char* end = std::strrchr(stat, ')');
    // For "42 (a) b) Z 1" the last ')' is followed by " Z", so the process counts as ended. Text
    // without that shape counts as running.
    return !(end && end[1] == ' ' && (end[2] == 'Z' || end[2] == 'X'));
}

ULONG PmQueryInputCount()
{
    return g_inputCount.load(std::memory_order_relaxed);
}
