// The small files of crash recovery, byte by byte: the recovery copy's header (before the
// document it carries) and the lock beside a document. Both are text lines of the form
// "key value"; a path, which may hold any byte but zero, is "key <length>" and its bytes on
// the next line. Readers take a byte span and check every length against what is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pmsys.h"

// "YYYY-MM-DD HH:MM" of the date and time the platform's clock gives now.
std::string RecoveryTimeText();

struct RecoveryHeader {
    long pid = 0;
    std::string host;
    std::string path;  // the document's file, absolute; empty for a document never saved
    std::string time;  // as RecoveryTimeText wrote it
    PmFileIdentity identity;  // of the file when it was opened or last saved
    uint64_t documentSize = 0;
};

// The header; the document's documentSize bytes follow it.
void AppendRecoveryHeader(std::vector<uint8_t>& out, const RecoveryHeader& header);

enum class RecoveryRead {
    Ok,
    NotRecovery,      // no header of ours: the file is left alone
    DocumentDamaged,  // the header is whole, the document shorter or longer than it says
};
// Reads the header; documentOffset is where the document's bytes begin. DocumentDamaged
// still fills the header: what the document holds is offered as damaged.
RecoveryRead ReadRecoveryHeader(const uint8_t* data, size_t size, RecoveryHeader* header, size_t* documentOffset);

struct LockInfo {
    std::string user;
    std::string host;
    long pid = 0;
    std::string time;
};
std::string LockText(const LockInfo& info);
// False when the bytes are no lock of ours.
bool ReadLockText(const uint8_t* data, size_t size, LockInfo* info);

// Takes the lock at lockPath for me: makes it, or takes over one that a copy on this
// machine left when it ended (of copies taking over the same one at once, exactly one
// does). Held: another copy has it, and holder says who; a file there that is no lock of
// ours (or no plain file) is held by an unknown copy and never removed. None: the folder
// cannot take a lock, and *reason says why. afterRead, for tests, runs between reading a
// lock found and taking it over.
enum class LockResult { Taken, None, Held };
LockResult TakeLockFile(const std::string& lockPath, const LockInfo& me, LockInfo* holder, APIRET* reason,
                        void (*afterRead)() = nullptr);

// Where things live: the lock beside the document, the recovery copy of this process, the
// backups of a document.
std::string LockPathOf(const std::string& documentPath);
std::string RecoveryFolder();
std::string RecoveryCopyName(const std::string& host, long pid);
std::string BackupFolderOf(const std::string& absoluteDocumentPath);
