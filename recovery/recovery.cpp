/*
 * Keeps a recovery copy of the changed document, lock files beside documents, backups of versions
 * about to be replaced, and a check for changes made on disk meanwhile. One Session holds the
 * state for all of it. RecoveryStart comes first, since it makes the writer the others test for; a
 * timer then drives RecoveryTick, which encodes the document and hands the pieces to that writer.
 * Around a save the order is RecoveryConfirmSave, RecoveryBeforeSave, the save,
 * RecoveryDocumentSaved, because the last replaces the identity the first compares with.
 */
#include "recovery/recovery.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/pmdos.h"
#include "platform/pmlang.h"
#include "platform/pmsys.h"
#include "program/messages.h"
#include "program/program_windows.h"
#include "recovery/recovery_files.h"
#include "recovery/recovery_writer.h"
#include "recovery/snapshot.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/tree_walk.h"

namespace {

// The state of one run, cleared by assigning a fresh Session at start and stop. A null writer
// means that recovery is not running.
struct Session {
    std::unique_ptr<RecoveryWriter> writer;
    std::string host;
    long pid = 0;
    std::string copyPath;
    bool copyWritten = false;  // a copy of ours is on the disk, or on its way
    // When to write: the input seen, the modified flag seen, and since when a change waits.
    ULONG lastInput = 0;
    BOOL lastModified = FALSE;
    bool pending = false;
    // pendingSince is the time of the first change still waiting, lastActivity that of the latest
    // one; both come from clockSeconds, so they move when the clock is set.
    int64_t pendingSince = 0;
    int64_t lastActivity = 0;
    bool inTick = false;
    bool warnedCopies = false;
    bool warnedBackups = false;
    size_t lastSnapshotSize = 0;
    std::vector<std::string> declined;  // copies of crashed runs not to be asked about again in this run
    std::vector<std::string> locks;     // lock files this copy holds
    std::string identityPath;           // the file whose identity was noted, as named
    PmFileIdentity identity;
};

Session& session()
{
    static Session s;
    return s;
}

// Seconds on the platform's clock (which tests may set), in universal time.
int64_t clockSeconds()
{
    DATETIME t{};
    DosGetDateTime(&t);
    // Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
    int64_t y = t.year;
    const int64_t m = t.month, d = t.day;
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at a year's end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so
    // days is 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = era * 146097 + doe - 719468;
    // The timezone is in minutes and is added: a value of -60, one hour east, takes 3600 seconds
    // off the local time.
    return days * 86400 + t.hours * 3600 + t.minutes * 60 + t.seconds + int64_t{t.timezone} * 60;
}

// The tree is walked only when the document's own flag is clear; one changed node is then enough.
// Without a root there is nothing to copy.
bool documentDirty()
{
    if (!theDocument.rootNode)
        return false;
    if (theDocument.documentModified)
        return true;
    ULONG changed = 0;
    WalkTree(theDocument.rootNode, 0, WALK_COUNT_CHANGED, &changed);
    return changed != 0;
}

void warnCopies(APIRET rc)
{
    Session& s = session();
    if (s.warnedCopies)
        return;
    // Set before the box opens, because the box runs a message loop in which a further failure
    // could come in and open a second one.
    s.warnedCopies = true;
    ShowFileError(mainWindow.mainClient, "Recovery copies of the document cannot be written.", RecoveryFolder().c_str(),
                  rc, "The document itself is not affected: save it to keep your changes.");
}

void writeCopy()
{
    Session& s = session();
    if (!s.writer || !theDocument.rootNode)
        return;
    if (APIRET rc = PmMakeFolders(RecoveryFolder().c_str()); rc != NO_ERROR) {
        warnCopies(rc);
        return;
    }
    RecoveryHeader header;
    header.pid = s.pid;
    header.host = s.host;
    header.time = RecoveryTimeText();
    if (!theDocument.documentFileName.empty())
        header.path = PmAbsolutePath(theDocument.documentFileName.c_str());
    // The identity belongs to the file name it was noted under; if the document has another name
    // by now, the header keeps its default identity.
    if (s.identityPath == theDocument.documentFileName)
        header.identity = s.identity;
    // The header goes first once the document's size is known.
    std::vector<std::vector<uint8_t>> pieces(1);
    bool ok = EncodeDocumentSnapshot(pieces, s.lastSnapshotSize);
    if (ok) {
        // The first piece is reserved for the header, so the sum starts at index 1 and
        // documentSize counts the document's bytes alone.
        for (size_t i = 1; i < pieces.size(); ++i)
            header.documentSize += pieces[i].size();
        try {
            AppendRecoveryHeader(pieces[0], header);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        warnCopies(ERROR_NOT_ENOUGH_MEMORY);
        return;
    }
    s.lastSnapshotSize = static_cast<size_t>(header.documentSize);
    // The pieces are moved out, so the size had to be noted before. A failure to write is not
    // known here: the tick collects it later through TakeFailure. Hence copyWritten is set at the
    // handover, and removeCopy also covers a copy whose write has not finished.
    s.writer->Write(s.copyPath, std::move(pieces));
    s.copyWritten = true;
}

// Dropping the waiting change as well keeps the tick from writing the copy anew until there is
// fresh input or the modified flag changes.
void removeCopy()
{
    Session& s = session();
    s.pending = false;
    if (s.writer && s.copyWritten)
        s.writer->Remove(s.copyPath);
    s.copyWritten = false;
}

// ---- Locks ----

bool holds(const std::string& lockPath)
{
    const auto& locks = session().locks;
    return std::find(locks.begin(), locks.end(), lockPath) != locks.end();
}

// The lock belongs to the file itself: a document opened through a link and by its own
// name has one lock, beside the file.
std::string lockPathFor(const std::string& path)
{
    return LockPathOf(PmResolveLinks(path.c_str()));
}

// A lock this run holds already counts as taken, so a document opened again does not meet its own
// lock as a stranger's. Only a newly taken lock enters the list. When none can be made, the reason
// goes to standard error and the caller may go on without one.
LockResult takeLock(const std::string& path, LockInfo* holder)
{
    Session& s = session();
    const std::string lockPath = lockPathFor(path);
    if (holds(lockPath))
        return LockResult::Taken;
    APIRET reason = NO_ERROR;
    const LockResult result =
        TakeLockFile(lockPath, {PmUserName(), s.host, s.pid, RecoveryTimeText()}, holder, &reason);
    if (result == LockResult::Taken)
        s.locks.push_back(lockPath);
    else if (result == LockResult::None)
        TellOnStandardError("no lock can be made at " + lockPath + ", so another copy may open " + path + " too",
                            reason);
    return result;
}

void releaseLock(const std::string& lockPath)
{
    Session& s = session();
    // The entry leaves the list whatever the file turns out to hold; a lock file that cannot be
    // read or parsed stays on the disk.
    s.locks.erase(std::remove(s.locks.begin(), s.locks.end(), lockPath), s.locks.end());
    // Only a lock that is still ours goes: another copy may have taken over one we lost.
    std::vector<uint8_t> bytes;
    LockInfo info;
    if (PmReadSmallFile(lockPath.c_str(), 4096, &bytes) == NO_ERROR &&
        ReadLockText(bytes.data(), bytes.size(), &info) && info.host == s.host && info.pid == s.pid)
        PmRemoveFile(lockPath.c_str());
}

void releaseLocksBut(const std::string& keep)
{
    // Works on a copy of the list, since releaseLock erases from the session's own list during the
    // loop. An empty keep matches no lock path, so all of them are released.
    const std::vector<std::string> locks = session().locks;
    for (const std::string& l : locks)
        if (l != keep)
            releaseLock(l);
}

// ---- Backups ----

void warnBackups(const std::string& folder, APIRET rc)
{
    Session& s = session();
    if (s.warnedBackups)
        return;
    s.warnedBackups = true;
    ShowFileError(mainWindow.mainClient, "The previous version of the document cannot be kept as a backup.",
                  folder.c_str(), rc, "The save goes on without it.");
}

// "notes 2026-12-20 11.42.50.TSY": the name and the time the version was written.
std::string backupName(const std::string& base, int64_t modifiedNs, int n)
{
    // Whole seconds only: two versions written within the same second get the same stamp, and n
    // tells them apart.
    const time_t seconds = static_cast<time_t>(modifiedNs / 1000000000);
    tm local{};
    localtime_r(&seconds, &local);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, " %04d-%02d-%02d %02d.%02d.%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    // The stamp goes before the extension, so "notes.TSY" with n = 2 becomes "notes 2026-12-20
    // 11.42.50 (2).TSY". A dot in first place starts no extension: the stamp then follows the
    // whole name.
    const size_t dot = base.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    std::string name = (hasExtension ? base.substr(0, dot) : base) + stamp;
    if (n > 1)
        name += " (" + std::to_string(n) + ")";
    return name + (hasExtension ? base.substr(dot) : std::string());
}

void pruneBackups(const std::string& folder)
{
    std::vector<std::pair<int64_t, std::string>> kept;
    for (const std::string& name : PmListFolder(folder.c_str())) {
        if (name.empty() || name[0] == '.')
            continue;  // a copy on its way
        const std::string path = folder + "/" + name;
        kept.emplace_back(PmQueryFileIdentity(path.c_str()).modifiedNs, path);
    }
    // Newest first by modification time, so the entries from index BACKUPS_KEPT onward are the
    // oldest. With that many files or fewer, the loop removes nothing.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = BACKUPS_KEPT; i < kept.size(); ++i)
        PmRemoveFile(kept[i].second.c_str());
}

// The pid in a recovery copy's name when it is a name this machine's copies give; else 0.
long pidOfCopyName(const std::string& name)
{
    const std::string suffix = ".recovery";
    const size_t dash = name.find_last_of('-');
    // Makes sure the suffix begins no earlier than just after the dash; otherwise the end of the
    // number would lie before its start.
    if (dash == std::string::npos || name.size() < dash + 1 + suffix.size())
        return 0;
    long pid = 0;
    const char* last = name.data() + name.size() - suffix.size();
    const auto [end, error] = std::from_chars(name.data() + dash + 1, last, pid);
    // The digits must fill the whole space up to the suffix. Building the name again from this
    // host and the pid then refuses names that only look alike, such as those of another host.
    if (error != std::errc() || end != last || pid <= 0 || RecoveryCopyName(session().host, pid) != name)
        return 0;
    return pid;
}

// A copy's write that was killed leaves its hidden file, as large as the document: those
// of runs that have ended go.
void removeKilledCopyWrites()
{
    Session& s = session();
    const std::string folder = RecoveryFolder();
    const std::string suffix = ".recovery.";
    for (const std::string& name : PmListFolder(folder.c_str())) {
        const size_t at = name.find(suffix);
        if (name.empty() || name[0] != '.' || at == std::string::npos)
            continue;
        // Drops the leading dot and whatever follows ".recovery": for ".host-42.recovery.x", at is
        // 8 and the 16 characters from index 1 give "host-42.recovery".
        const std::string copyName = name.substr(1, at + suffix.size() - 2);
        const long pid = pidOfCopyName(copyName);
        // A pid of 0 means the name is not one of this machine's copies. This run and runs still
        // alive are passed over, as their writes may be under way.
        if (pid && pid != s.pid && !PmProcessRunning(pid))
            PmRemoveSafeLeftovers((folder + "/" + copyName).c_str());
    }
}

}  // namespace

// ---- Start and end ----

void RecoveryStart()
{
    Session& s = session();
    s = Session{};
    s.host = PmHostName();
    s.pid = PmProcessId();
    s.copyPath = RecoveryFolder() + "/" + RecoveryCopyName(s.host, s.pid);
    s.writer = std::make_unique<RecoveryWriter>();
    // The person is told at the first copy that cannot be written; a script or test now.
    if (const APIRET rc = PmMakeFolders(RecoveryFolder().c_str()); rc != NO_ERROR)
        TellOnStandardError("the recovery folder " + RecoveryFolder() + " cannot be made", rc);
    removeKilledCopyWrites();
    // The starting values are noted here so that the first tick does not take input from before
    // the start for a change.
    s.lastInput = PmQueryInputCount();
    s.lastModified = theDocument.documentModified;
    WinStartTimer(mainWindow.hab, mainWindow.mainClient, RECOVERY_TIMER_ID, 1000);
}

void RecoveryStop()
{
    Session& s = session();
    if (!s.writer)
        return;
    // The timer stops first so that no tick hands over another copy. The removal is then given to
    // the writer and waited for before the writer goes. Clearing the session last makes a second
    // call return at the test above.
    WinStopTimer(mainWindow.hab, mainWindow.mainClient, RECOVERY_TIMER_ID);
    removeCopy();
    s.writer->Wait();
    s.writer.reset();
    releaseLocksBut(std::string());
    s = Session{};
}

void RecoveryTick()
{
    Session& s = session();
    if (!s.writer || s.inTick)
        return;
    s.inTick = true;  // a message box below runs a loop in which the timer goes on
    if (const APIRET rc = s.writer->TakeFailure(); rc != NO_ERROR)
        warnCopies(rc);
    const int64_t now = clockSeconds();
    const ULONG input = PmQueryInputCount();
    // Input is only a hint that something may have changed; whether a copy is needed is decided by
    // documentDirty once the wait is over. Further input moves lastActivity but leaves
    // pendingSince at the first change.
    if (input != s.lastInput || theDocument.documentModified != s.lastModified) {
        s.lastInput = input;
        s.lastModified = theDocument.documentModified;
        s.lastActivity = now;
        if (!s.pending) {
            s.pending = true;
            s.pendingSince = now;
        }
    }
    // A clock set back counts as time gone by.
    const bool idle = now - s.lastActivity >= RECOVERY_IDLE_SECONDS || now < s.lastActivity;
    // Steady typing keeps idle false, so the second test limits how long a change can wait. The
    // pending mark goes even if the document proves unchanged, which spares a tree walk each
    // second until something happens again.
    if (s.pending && (idle || now - s.pendingSince >= RECOVERY_LONGEST_WAIT_SECONDS)) {
        s.pending = false;
        if (documentDirty())
            writeCopy();
    }
    s.inTick = false;
}

// Skips the tick's waiting times but not its test for changes: an unchanged document gets no copy.
void RecoveryWriteNow()
{
    Session& s = session();
    s.pending = false;
    if (documentDirty())
        writeCopy();
}

void RecoveryWait()
{
    if (session().writer)
        session().writer->Wait();
}

std::string RecoveryCopyPath()
{
    return session().copyPath;
}

// ---- Documents ----

BOOL RecoveryClaimDocument(HWND owner, const char* path)
{
    if (!path || !*path)
        return TRUE;
    LockInfo holder;
    // Only a lock held elsewhere leads to the question; a lock that could not be made does not
    // stop the opening. After Yes the document opens without a lock of ours, so a later release
    // leaves the other holder's file alone.
    if (takeLock(path, &holder) != LockResult::Held)
        return TRUE;
    const std::string text = PmText("%1 is open in another PM Tessary (%2 on %3, since %4). Open it anyway?",
                                    {PmFileNameOf(path), holder.user, holder.host, holder.time});
    TellOnStandardError("the lock beside " + std::string(path) + " is held: asking whether to open it anyway");
    // No is the default: a stray Enter leaves the document in hand as it was.
    return WinMessageBox(HWND_DESKTOP, owner, text.c_str(), "PM Tessary", 0,
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == MBID_YES;
}

// Gives back a claim taken by RecoveryClaimDocument when its document is not the one in hand. A
// lock this run does not hold is left untouched.
void RecoveryDropClaim(const char* path)
{
    if (!path || !*path || theDocument.documentFileName == path)
        return;
    const std::string lockPath = lockPathFor(path);
    if (holds(lockPath))
        releaseLock(lockPath);
}

// Notes the file's identity as the base for RecoveryConfirmSave and the copy's header. The
// modified flag must already have its value for the opened document, or the next tick takes its
// change for an edit.
void RecoveryDocumentOpened(const char* path)
{
    Session& s = session();
    s.identityPath = path ? path : "";
    s.identity = PmQueryFileIdentity(path);
    s.pending = false;
    s.lastModified = theDocument.documentModified;
    if (path && *path)
        PmRemoveSafeLeftovers(path);
}

// keepLock names a document whose lock outlives the close, such as one already claimed to be
// opened next. Without it, all locks of this run go.
void RecoveryDocumentClosed(const char* keepLock)
{
    Session& s = session();
    removeCopy();
    s.identityPath.clear();
    s.identity = {};
    releaseLocksBut(keepLock && *keepLock ? lockPathFor(keepLock) : std::string());
}

ChangedOnDisk RecoveryConfirmSave(HWND owner, const char* path)
{
    Session& s = session();
    // A change can be judged only for the path whose identity was noted, and only if a file was
    // there then. Saving to a different path passes without a question, as does saving where the
    // file has since vanished.
    if (!path || s.identityPath != path || !s.identity.exists)
        return ChangedOnDisk::SaveOver;
    const PmFileIdentity now = PmQueryFileIdentity(path);
    if (!now.exists || now == s.identity)
        return ChangedOnDisk::SaveOver;
    const std::string text = PmText("%1 was changed on disk since it was opened. Save over it?", {PmFileNameOf(path)});
    // No stays the default: their version is not lost to a hurried Enter.
    static const MB2D buttons[] = {{"~Yes", MBID_YES}, {"Save ~as...", MBID_SAVE_AS}, {"~No", MBID_NO}};
    const MB2INFO info{MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 3, buttons, MBID_NO, MBID_NO};
    switch (WinMessageBox2(HWND_DESKTOP, owner, text.c_str(), "PM Tessary", 0, &info)) {
    case MBID_YES:
        return ChangedOnDisk::SaveOver;
    case MBID_SAVE_AS:
        return ChangedOnDisk::SaveAs;
    // Anything but a clear Yes or Save as, a failed box included, leaves the file on disk as it
    // is.
    default:
        return ChangedOnDisk::DontSave;
    }
}

// Must run while the old version still stands at path. The backup is named after that version's
// modification time, not the time of this save; a first save finds no file and keeps nothing.
void RecoveryBeforeSave(const char* path)
{
    if (!path || !*path)
        return;
    const PmFileIdentity old = PmQueryFileIdentity(path);
    if (!old.exists)
        return;
    const std::string folder = BackupFolderOf(PmAbsolutePath(path));
    APIRET rc = PmMakeFolders(folder.c_str());
    const std::string base = PmFileNameOf(path);
    for (int n = 1; rc == NO_ERROR; ++n) {
        // ERROR_OPEN_FAILED is read as a name already in use: if n = 1 is taken, the next round
        // tries the name with " (2)". Other errors end the loop at once, and at n = 100 the error
        // stays in rc and leads to the warning.
        rc = PmKeepCopy(path, (folder + "/" + backupName(base, old.modifiedNs, n)).c_str());
        if (rc != ERROR_OPEN_FAILED || n >= 100)
            break;
        rc = NO_ERROR;  // that name is taken: the next one
    }
    if (rc != NO_ERROR) {
        warnBackups(folder, rc);
        return;
    }
    pruneBackups(folder);
}

void RecoveryDocumentSaved(const char* path)
{
    Session& s = session();
    // The saved file now holds what the copy was kept for. The new identity noted below makes our
    // own save not look like a change by someone else next time.
    removeCopy();
    s.identityPath = path ? path : "";
    s.identity = PmQueryFileIdentity(path);
    s.lastModified = theDocument.documentModified;
    if (!path || !*path)
        return;
    PmRemoveSafeLeftovers(path);
    // Saved under another name, the document is that file now: its lock, not the old one.
    const std::string lockPath = lockPathFor(path);
    LockInfo holder;
    // The result is not looked at: the save is done, so a lock held elsewhere raises no question
    // here. The locks of other documents are released in either case.
    if (!holds(lockPath))
        takeLock(path, &holder);
    releaseLocksBut(lockPath);
}

// Offers the copies in name order and returns with the first one accepted, leaving later ones for
// another call. FALSE means that none was accepted or recovery is not running.
BOOL RecoveryChooseCopy(HWND owner, RecoveredCopy* copy)
{
    Session& s = session();
    if (!s.writer)
        return FALSE;
    const std::string folder = RecoveryFolder();
    const std::string own = RecoveryCopyName(s.host, s.pid);
    std::vector<std::string> names = PmListFolder(folder.c_str());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string suffix = ".recovery";
        // The length test also refuses a bare ".recovery", and names with a leading dot are writes
        // that were never finished.
        if (name == own || name.size() <= suffix.size() || name[0] == '.' ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string path = folder + "/" + name;
        if (std::find(s.declined.begin(), s.declined.end(), path) != s.declined.end())
            continue;
        std::vector<uint8_t> bytes;
        if (PmReadSmallFile(path.c_str(), static_cast<size_t>(-1), &bytes) != NO_ERROR)
            continue;
        RecoveryHeader header;
        size_t offset = 0;
        // Only a file that is no recovery copy at all is passed over here; with any other result
        // the copy can still be offered.
        if (ReadRecoveryHeader(bytes.data(), bytes.size(), &header, &offset) == RecoveryRead::NotRecovery)
            continue;
        // Only copies of runs on this machine that have ended: a live one is still at work.
        if (header.host != s.host || header.pid == s.pid || PmProcessRunning(header.pid))
            continue;
        const std::string docName = header.path.empty() ? PmText("an unnamed tessary") : PmFileNameOf(header.path);
        const std::string changes = PmText("the unsaved changes to %1 from %2", {docName, header.time});
        const std::string question = PmText("PM Tessary was not closed properly. Recover %1?\n\nYes opens them as the document. "
                                            "No discards them (you are asked to confirm). Cancel keeps them for later: you "
                                            "are asked again at the next start.",
                                            {changes});
        ULONG answer = MBID_CANCEL;
        // A No that is not confirmed returns to the first question, so the loop ends only with
        // Yes, Cancel or a confirmed No.
        for (;;) {
            answer = WinMessageBox(HWND_DESKTOP, owner, question.c_str(), "PM Tessary", 0,
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer != MBID_NO)
                break;
            const std::string confirm = PmText("Discard %1? They cannot be recovered afterwards.", {changes});
            if (WinMessageBox(HWND_DESKTOP, owner, confirm.c_str(), "PM Tessary", 0,
                              MB_YESNO | MB_WARNING | MB_DEFBUTTON2) == MBID_YES)
                break;
        }
        if (answer != MBID_YES) {
            if (answer == MBID_NO)
                s.writer->Remove(path);
            // Cancel leaves the file for the next start, a confirmed No has the writer remove it.
            // Both are noted, so this run does not ask again even if the file is still listed.
            s.declined.push_back(path);
            continue;
        }
        copy->path = path;
        copy->header = std::move(header);
        copy->bytes = std::move(bytes);
        copy->documentOffset = offset;
        return TRUE;
    }
    return FALSE;
}

// To be called once theDocument holds the recovered content, because the new copy is encoded from
// it. If the opening failed, the old copy stays on the disk and is not offered again in this run.
void RecoveryCopyOpened(const RecoveredCopy& copy, BOOL opened)
{
    Session& s = session();
    if (!opened) {
        s.declined.push_back(copy.path);
        return;
    }
    LockInfo holder;
    if (!copy.header.path.empty())
        takeLock(copy.header.path, &holder);
    // The next Save goes to the original file, after the check of a change on disk since
    // the crashed run opened or saved it.
    s.identityPath = theDocument.documentFileName;
    // An unnamed document has no file to compare with. Otherwise the crashed run's identity is
    // used, not the file's present one, which would hide a change made since.
    s.identity = theDocument.documentFileName.empty() ? PmFileIdentity{} : copy.header.identity;
    s.lastModified = theDocument.documentModified;
    // Ours now: written as this run's copy before the old one goes.
    writeCopy();
    if (s.writer)
        s.writer->Remove(copy.path);
}
