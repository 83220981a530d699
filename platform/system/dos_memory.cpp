// Shared memory blocks. Clipboard data crosses processes as bytes, so a block only has to be
// memory whose exact size is known: a table keeps every block's size and flags.
#include <cstdlib>
#include <unordered_map>

#include "platform/pmdos.h"

namespace {

struct Block {
    ULONG size;
    ULONG flags;
};

// Far above any row or subtree; asking for more is treated as a failed allocation.
constexpr ULONG kMaxBlock = 1024u * 1024u * 1024u;
constexpr ULONG kAllocFlags = PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GETTABLE | OBJ_GIVEABLE;

std::unordered_map<const void*, Block>& blocks()
{
    static std::unordered_map<const void*, Block> table;
    return table;
}

}  // namespace

APIRET DosAllocSharedMem(PVOID* ppb, PCSZ pszName, ULONG cb, ULONG flag)
{
    if (!ppb)
        return ERROR_INVALID_PARAMETER;
    *ppb = nullptr;
    if (pszName || cb == 0 || (flag & ~kAllocFlags) != 0)
        return ERROR_INVALID_PARAMETER;
    if (cb > kMaxBlock)
        return ERROR_NOT_ENOUGH_MEMORY;
    void* p = std::calloc(1, cb);
    if (!p)
        return ERROR_NOT_ENOUGH_MEMORY;
    blocks()[p] = Block{cb, flag};
    *ppb = p;
    return NO_ERROR;
}

APIRET DosGetSharedMem(PVOID pb, ULONG flag)
{
    if ((flag & ~(PAG_READ | PAG_WRITE)) != 0)
        return ERROR_INVALID_PARAMETER;
    return blocks().count(pb) ? NO_ERROR : ERROR_INVALID_ADDRESS;
}

APIRET DosFreeMem(PVOID pb)
{
    auto it = blocks().find(pb);
    if (it == blocks().end())
        return ERROR_INVALID_ADDRESS;
    blocks().erase(it);
    std::free(pb);
    return NO_ERROR;
}

APIRET DosQueryMem(PVOID pb, ULONG* pcb, ULONG* pFlag)
{
    auto it = blocks().find(pb);
    if (it == blocks().end())
        return ERROR_INVALID_ADDRESS;
    if (pcb)
        *pcb = it->second.size;
    if (pFlag)
        *pFlag = it->second.flags;
    return NO_ERROR;
}
