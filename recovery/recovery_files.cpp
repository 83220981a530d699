/*
 * Writes and reads back the text of recovery headers and document locks, and names the files
 * around them. The writers emit a magic line and then fields in a fixed order, and the readers ask
 * LineReader for the same keys in that order, so a field added on one side needs the same place on
 * the other. TakeLockFile uses the lock text to tell a live holder from one that has ended.
 */
#include "recovery/recovery_files.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/pmdos.h"

namespace {

constexpr char kRecoveryMagic[] = "PM Tessary recovery 1\n";
constexpr char kLockMagic[] = "PM Tessary lock 1\n";
constexpr int kSizeDigits = 20;

// A value on one line: a line end in it would end it early.
std::string oneLine(const std::string& s)
{
    std::string out = s;
    std::replace(out.begin(), out.end(), '\n', '?');
    return out;
}

void append(std::vector<uint8_t>& out, const std::string& s)
{
    out.insert(out.end(), s.begin(), s.end());
}

// Reads "key value\n" lines from a span; every read checks what is left.
class LineReader {
public:
    LineReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

    bool Magic(const char* magic)
    {
        const size_t n = std::strlen(magic);
        if (size_ - pos_ < n || std::memcmp(data_ + pos_, magic, n) != 0)
            return false;
        pos_ += n;
        return true;
    }
    // The value of a line that starts with key and a space.
    bool Value(const char* key, std::string* value)
    {
        const size_t n = std::strlen(key);
        // The space is part of the match, so key "pid" refuses a line "pidx 7". An empty value is
        // accepted, a line without its line end is not.
        if (size_ - pos_ < n + 1 || std::memcmp(data_ + pos_, key, n) != 0 || data_[pos_ + n] != ' ')
            return false;
        const uint8_t* start = data_ + pos_ + n + 1;
        const void* end = std::memchr(start, '\n', size_ - pos_ - n - 1);
        if (!end)
            return false;
        value->assign(reinterpret_cast<const char*>(start), static_cast<const uint8_t*>(end) - start);
        pos_ = static_cast<const uint8_t*>(end) - data_ + 1;
        return true;
    }
    bool Number(const char* key, uint64_t* number)
    {
        std::string v;
        return Value(key, &v) && parse(v, number);
    }
    // "key <length>\n" and then length bytes and a line end.
    bool Counted(const char* key, std::string* value)
    {
        uint64_t length = 0;
        // Number has moved pos_ to the first counted byte. Comparing length with what is left, not
        // adding it to pos_ first, keeps a huge length from wrapping. In "path 4\n/a/b\n" the byte
        // at pos_ + 4 must be the line end.
        if (!Number(key, &length) || length > size_ - pos_ || size_ - pos_ - length < 1 ||
            data_[pos_ + length] != '\n')
            return false;
        value->assign(reinterpret_cast<const char*>(data_ + pos_), static_cast<size_t>(length));
        pos_ += static_cast<size_t>(length) + 1;
        return true;
    }
    size_t position() const { return pos_; }

    static bool parse(const std::string& s, uint64_t* number)
    {
        if (s.empty() || s.size() > kSizeDigits)
            return false;
        uint64_t n = 0;
        for (char c : s) {
            // Tested before multiplying: with n at most (UINT64_MAX - 9) / 10, n * 10 + 9 still
            // fits in 64 bits.
            if (c < '0' || c > '9' || n > (UINT64_MAX - 9) / 10)
                return false;
            n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        *number = n;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

bool splitNumbers(const std::string& s, uint64_t* numbers, size_t count)
{
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // The last number takes the rest of the string, so a surplus one fails in parse on its
        // space. "7 12" with count 2: space is 1, at becomes 2, "12" ends at 4 and at finishes as
        // 5, the size plus one.
        const size_t space = i + 1 < count ? s.find(' ', at) : s.size();
        if (space == std::string::npos || !LineReader::parse(s.substr(at, space - at), &numbers[i]))
            return false;
        at = space + 1;
    }
    return at == s.size() + 1;
}

// File names hold the host name: only the bytes that are safe in any file system.
std::string fileSafe(const std::string& s)
{
    std::string out;
    for (char c : s) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_';
        out += plain ? c : '_';
    }
    return out.substr(0, 64);
}

// The 64-bit FNV-1a hash, whose multiplication is meant to wrap. Backup folder names contain its
// result, so changing it would give existing documents new folders.
uint64_t fnv1a(const std::string& s)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

std::string RecoveryTimeText()
{
    DATETIME now{};
    DosGetDateTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", now.year, now.month, now.day, now.hours,
                  now.minutes);
    return text;
}

void AppendRecoveryHeader(std::vector<uint8_t>& out, const RecoveryHeader& h)
{
    append(out, kRecoveryMagic);
    append(out, "pid " + std::to_string(h.pid) + "\n");
    append(out, "host " + oneLine(h.host) + "\n");
    append(out, "time " + oneLine(h.time) + "\n");
    append(out, "path " + std::to_string(h.path.size()) + "\n" + h.path + "\n");
    char identity[128];
    // The longest line is 95 characters: 11 before the device, four numbers of 20 digits, three
    // spaces and the line end. A negative time is written as 0 because parse takes no minus sign.
    std::snprintf(identity, sizeof identity, "identity %d %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n",
                  h.identity.exists ? 1 : 0, h.identity.device, h.identity.inode, h.identity.size,
                  static_cast<uint64_t>(h.identity.modifiedNs < 0 ? 0 : h.identity.modifiedNs));
    append(out, identity);
    char size[64];
    std::snprintf(size, sizeof size, "document %" PRIu64 "\n", h.documentSize);
    append(out, size);
}

RecoveryRead ReadRecoveryHeader(const uint8_t* data, size_t size, RecoveryHeader* h, size_t* documentOffset)
{
    LineReader in(data, size);
    uint64_t pid = 0;
    std::string identity;
    uint64_t numbers[5] = {};
    // Each read starts where the one before it stopped. The pid limit keeps the cast to long
    // lossless where long has 32 bits, and the first identity number is a flag.
    if (!in.Magic(kRecoveryMagic) || !in.Number("pid", &pid) || pid > INT32_MAX || !in.Value("host", &h->host) ||
        !in.Value("time", &h->time) || !in.Counted("path", &h->path) || !in.Value("identity", &identity) ||
        !splitNumbers(identity, numbers, 5) || numbers[0] > 1 || !in.Number("document", &h->documentSize))
        return RecoveryRead::NotRecovery;
    h->pid = static_cast<long>(pid);
    h->identity.exists = numbers[0] == 1;
    h->identity.device = numbers[1];
    h->identity.inode = numbers[2];
    h->identity.size = numbers[3];
    h->identity.modifiedNs = numbers[4] > INT64_MAX ? 0 : static_cast<int64_t>(numbers[4]);
    *documentOffset = in.position();
    // A documentSize of 100 with 99 or 101 bytes after the header gives DocumentDamaged.
    return size - in.position() == h->documentSize ? RecoveryRead::Ok : RecoveryRead::DocumentDamaged;
}

std::string LockText(const LockInfo& info)
{
    return std::string(kLockMagic) + "user " + oneLine(info.user) + "\nhost " + oneLine(info.host) + "\npid " +
           std::to_string(info.pid) + "\ntime " + oneLine(info.time) + "\n";
}

bool ReadLockText(const uint8_t* data, size_t size, LockInfo* info)
{
    LineReader in(data, size);
    uint64_t pid = 0;
    if (!in.Magic(kLockMagic) || !in.Value("user", &info->user) || !in.Value("host", &info->host) ||
        !in.Number("pid", &pid) || pid > INT32_MAX || !in.Value("time", &info->time))
        return false;
    info->pid = static_cast<long>(pid);
    return true;
}

// Each round creates the file, finds a holder, or tries to take over the lock of a copy that
// ended; losing a race leads to the next round, three at most. *holder starts with placeholder
// words, so the caller has something to show when Held comes without a known name.
LockResult TakeLockFile(const std::string& lockPath, const LockInfo& me, LockInfo* holder, APIRET* reason,
                        void (*afterRead)())
{
    const std::string text = LockText(me);
    *holder = {"another user", "an unknown machine", 0, "an unknown time"};
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Testing for an existing file and creating it must be one step, or two copies starting
        // together could both believe they have the lock.
        const APIRET rc = PmCreateExclusiveFile(lockPath.c_str(), text.data(), text.size());
        if (rc == NO_ERROR)
            return LockResult::Taken;
        // A folder that cannot take the lock (read only, say): the document opens without one.
        if (rc != ERROR_OPEN_FAILED) {
            *reason = rc;
            return LockResult::None;
        }
        std::vector<uint8_t> bytes;
        // The identity of the file whose text is judged below. PmReplaceFileIf gets it so that the
        // takeover hits that lock and not a newer one.
        PmFileIdentity found;
        const APIRET read = PmReadSmallFile(lockPath.c_str(), 4096, &bytes, &found);
        if (read == ERROR_FILE_NOT_FOUND)
            continue;  // given up meanwhile
        // A process number means something only on its own machine, so a lock from another host
        // counts as held whatever its pid. One with this host and this very pid may be taken: no
        // other running process has that number.
        LockInfo other;
        if (read != NO_ERROR || !ReadLockText(bytes.data(), bytes.size(), &other))
            return LockResult::Held;
        // A copy on this machine that no longer runs: its lock is taken over unasked, in
        // one step that fails when another copy took it over first.
        if (other.host != me.host || (other.pid != me.pid && PmProcessRunning(other.pid))) {
            *holder = other;
            return LockResult::Held;
        }
        if (afterRead)
            afterRead();
        const APIRET replaced = PmReplaceFileIf(lockPath.c_str(), found, text.data(), text.size());
        if (replaced == NO_ERROR)
            return LockResult::Taken;
        if (replaced == ERROR_SHARING_VIOLATION)
            return LockResult::Held;
        if (replaced != ERROR_OPEN_FAILED) {
            *reason = replaced;
            return LockResult::None;
        }
        // Another copy was quicker: what is there now is looked at again.
    }
    return LockResult::Held;
}

std::string LockPathOf(const std::string& documentPath)
{
    const size_t slash = documentPath.find_last_of('/');
    // The slash is kept: "/a/b" gives "/a/". Without a slash the folder is empty and the lock path
    // is relative, like the document's.
    const std::string folder = slash == std::string::npos ? std::string() : documentPath.substr(0, slash + 1);
    return folder + "." + PmFileNameOf(documentPath) + ".lock";
}

std::string RecoveryFolder()
{
    return PmStateFolder() + "/recovery";
}

std::string RecoveryCopyName(const std::string& host, long pid)
{
    return fileSafe(host) + "-" + std::to_string(pid) + ".recovery";
}

std::string BackupFolderOf(const std::string& absoluteDocumentPath)
{
    char hash[17];
    // The low 32 bits of the hash, as eight hex digits, tell apart documents of one name in
    // different folders. The path is hashed as spelled, so a document needs one spelling.
    std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(fnv1a(absoluteDocumentPath) & 0xffffffffu));
    std::string base = PmFileNameOf(absoluteDocumentPath);
    // With the dash and digits the folder name stays within 209 bytes, below the 255 that common
    // file systems allow.
    if (base.size() > 200)
        base.resize(200);
    return PmStateFolder() + "/backups/" + base + "-" + hash;
}
