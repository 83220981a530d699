// What keeps a document safe beyond the save: recovery copies after a crash, one writer per
// document, a change on disk behind the program's back, backups of replaced versions and
// the leftovers of killed saves. document/ calls these around new, open, save and close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pmwin.h"
#include "recovery/recovery_files.h"

// The main client's timer that drives the recovery copies (once a second).
constexpr ULONG RECOVERY_TIMER_ID = 16;
// How long after the last key or click a changed document gets its recovery copy, and how
// long at most a change waits for one while the typing goes on, in seconds.
constexpr long RECOVERY_IDLE_SECONDS = 3;
constexpr long RECOVERY_LONGEST_WAIT_SECONDS = 60;
// Backups kept per document.
constexpr int BACKUPS_KEPT = 5;

// Start-up: the state folder, the writer thread and the timer on the main client.
void RecoveryStart();
// A normal end: this copy's recovery copy goes, and those the user declined; the lock goes.
void RecoveryStop();
// The timer's tick: writes a recovery copy when the document has changes and the person
// stopped typing (or has typed on for the longest wait).
void RecoveryTick();
// Writes a recovery copy now when the document has unsaved changes (tests, the benchmark).
void RecoveryWriteNow();
// Waits until the writer thread has done what it was given.
void RecoveryWait();
// The recovery copy this running copy writes.
std::string RecoveryCopyPath();

// Before a document file is opened: takes its lock, or asks when another running copy has
// it open. FALSE: the user answered No, and nothing may change.
BOOL RecoveryClaimDocument(HWND owner, const char* path);
// The claim was not used (the close question was cancelled): its lock goes, unless it is
// the lock of the document in hand.
void RecoveryDropClaim(const char* path);
// After it was opened: its identity is noted and the leftovers of killed saves go.
void RecoveryDocumentOpened(const char* path);
// The document in hand was closed (discarded, or a new one replaces it): its recovery copy
// goes and so do the locks held, except the one of keepLock (the document about to open).
void RecoveryDocumentClosed(const char* keepLock = nullptr);
// Before a save over path: when the file changed on disk since it was opened or saved,
// asks whether to save over it, save under another name (so that neither version is lost)
// or not save. Unchanged: SaveOver without a question.
enum class ChangedOnDisk { SaveOver, SaveAs, DontSave };
// The answer of the question's "Save as..." button.
constexpr ULONG MBID_SAVE_AS = 4120;
ChangedOnDisk RecoveryConfirmSave(HWND owner, const char* path);
// Just before a save replaces path: keeps the version there as a backup.
void RecoveryBeforeSave(const char* path);
// After a save to path: the recovery copy goes, the identity is noted, the lock moves to
// path and the leftovers of killed saves go.
void RecoveryDocumentSaved(const char* path);
// A recovery copy the user chose to take: its header and the document's bytes in it.
struct RecoveredCopy {
    std::string path;  // the copy itself
    RecoveryHeader header;
    std::vector<uint8_t> bytes;
    size_t documentOffset = 0;  // where the document begins in bytes
};
// Offers the recovery copies left by copies of the program that no longer run, one after
// the other until one is taken. TRUE: *copy is the one taken, for document/ to open.
BOOL RecoveryChooseCopy(HWND owner, RecoveredCopy* copy);
// After the document in hand was closed for copy and copy's document was opened (opened)
// or could not be read at all: the copy becomes this run's own, with the lock and identity
// of its file; or it stays as one declined.
void RecoveryCopyOpened(const RecoveredCopy& copy, BOOL opened);
