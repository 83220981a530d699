// The recovery copy's header and the lock's text on any bytes. A header read lies inside
// the input, says Ok exactly when the document after it has the size it gives, and written
// again reads back as the same fields; the input cut inside the header is no header. A lock
// read, written again, reads back the same.
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "recovery/recovery_files.h"

namespace {

bool sameHeader(const RecoveryHeader& a, const RecoveryHeader& b)
{
    return a.pid == b.pid && a.host == b.host && a.path == b.path && a.time == b.time && a.identity == b.identity &&
           a.documentSize == b.documentSize;
}

}  // namespace

PM_FUZZ_HARNESS(recovery_files)
{
    RecoveryHeader header;
    size_t offset = 0;
    const RecoveryRead read = ReadRecoveryHeader(data, size, &header, &offset);
    if (read != RecoveryRead::NotRecovery) {
        PM_CHECK(offset <= size, "the document starts past the end");
        PM_CHECK((read == RecoveryRead::Ok) == (size - offset == header.documentSize),
                 "Ok does not match the document's size");
        std::vector<uint8_t> again;
        AppendRecoveryHeader(again, header);
        RecoveryHeader back;
        size_t backOffset = 0;
        PM_CHECK(ReadRecoveryHeader(again.data(), again.size(), &back, &backOffset) != RecoveryRead::NotRecovery &&
                     sameHeader(header, back) && backOffset == again.size(),
                 "a header written again reads differently");
        if (offset > 0) {
            RecoveryHeader cut;
            size_t cutOffset = 0;
            PM_CHECK(ReadRecoveryHeader(data, offset - 1, &cut, &cutOffset) == RecoveryRead::NotRecovery,
                     "a header cut by a byte is read");
        }
    }
    LockInfo lock;
    if (ReadLockText(data, size, &lock)) {
        const std::string text = LockText(lock);
        LockInfo back;
        PM_CHECK(ReadLockText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &back) &&
                     back.user == lock.user && back.host == lock.host && back.pid == lock.pid &&
                     back.time == lock.time,
                 "a lock written again reads differently: " + pmfuzz::printable(text));
    }
}
