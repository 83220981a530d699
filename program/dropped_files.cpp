/*
 * Reads the path out of a drag, probes the file's start for text, and carries the path from the
 * drop to a later message through one global slot. PostDroppedFile fills the slot before posting;
 * TakeDroppedFile empties it.
 */
#include "program/dropped_files.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/pmdos.h"

std::string DroppedFile(PDRAGINFO info)
{
    if (DrgQueryFileCount(info) != 1)
        return std::string();
    // The call without a buffer gives the length; the second must return the same length, or the
    // path counts as unreadable.
    std::string path(DrgQueryFileName(info, 0, nullptr, 0), '\0');
    if (path.empty() || DrgQueryFileName(info, 0, path.data(), static_cast<ULONG>(path.size() + 1)) != path.size())
        return std::string();
    return path;
}

bool BeginsAsText(const std::string& path)
{
    HFILE file = NULLHANDLE;
    ULONG action = 0;
    if (DosOpen(path.c_str(), &file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return false;
    // Looks at no more than the first 65536 bytes; an empty file passes, as there is no zero byte
    // to find.
    std::vector<char> piece(1u << 16);
    ULONG got = 0;
    const bool read = DosRead(file, piece.data(), static_cast<ULONG>(piece.size()), &got) == NO_ERROR;
    DosClose(file);
    return read && !std::memchr(piece.data(), 0, got);
}

MRESULT DropFileHere()
{
    return MRFROM2SHORT(DOR_DROP, DO_COPY);
}

MRESULT LeaveDropToParent()
{
    return MRFROM2SHORT(DOR_NEVERDROP, DO_NONE);
}

namespace {

struct Kept {
    HWND window = NULLHANDLE;
    std::string path;
};
Kept g_kept;

}  // namespace

MRESULT PostDroppedFile(HWND window, const std::string& path)
{
    try {
        // The copy is built before the slot is assigned, so running out of memory leaves an
        // earlier entry as it was.
        g_kept = Kept{window, path};
    } catch (const std::bad_alloc&) {
        return MRFROMSHORT(DO_NONE);
    }
    if (!WinPostMsg(window, UM_TAKE_DROPPED_FILE, nullptr, nullptr)) {
        g_kept = Kept();
        return MRFROMSHORT(DO_NONE);
    }
    return MRFROMSHORT(DO_COPY);
}

std::string TakeDroppedFile(HWND window)
{
    if (g_kept.window != window)
        return std::string();
    std::string path = std::move(g_kept.path);
    g_kept = Kept();
    return path;
}
