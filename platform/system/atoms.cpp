// The system atom table: names with use counts, numbered from 0x1000 so that an atom never
// equals a predefined clipboard format.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pmclip.h"

namespace {

// Keeps one process-wide table in which an atom is its slot's index plus kFirstAtom. Adding a name
// that is present raises its use count, and deleting lowers it; at zero the slot is free for
// another name. Lookups by number go through entryOf, which rejects foreign tables, numbers out of
// range and free slots.
constexpr HATOMTBL kSystemAtomTable = 1;
constexpr ATOM kFirstAtom = 0x1000;
constexpr ATOM kLastAtom = 0xFFFF;

struct AtomEntry {
    std::string name;
    ULONG uses = 0;  // 0: free slot
};

std::vector<AtomEntry>& atoms()
{
    static std::vector<AtomEntry> table;
    return table;
}

// Atom 0x1003 is slot 3. The pointer is good only until the table grows, so don't keep it across
// WinAddAtom.
AtomEntry* entryOf(HATOMTBL table, ATOM atom)
{
    if (table != kSystemAtomTable || atom < kFirstAtom || atom > kLastAtom)
        return nullptr;
    const size_t index = atom - kFirstAtom;
    if (index >= atoms().size() || atoms()[index].uses == 0)
        return nullptr;
    return &atoms()[index];
}

bool validName(PCSZ name)
{
    if (!name)
        return false;
    // Looks at one byte beyond the limit at most, enough to tell a name that is too long.
    const size_t length = strnlen(name, MAXATOMNAME + 1);
    return length > 0 && length <= MAXATOMNAME;
}

}  // namespace

HATOMTBL WinQuerySystemAtomTable()
{
    return kSystemAtomTable;
}

ATOM WinFindAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName)
{
    if (hAtomTbl != kSystemAtomTable || !validName(pszAtomName))
        return 0;
    const auto& table = atoms();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].uses > 0 && table[i].name == pszAtomName)
            return kFirstAtom + static_cast<ATOM>(i);
    return 0;
}

ATOM WinAddAtom(HATOMTBL hAtomTbl, PCSZ pszAtomName)
{
    if (const ATOM found = WinFindAtom(hAtomTbl, pszAtomName)) {
        ++entryOf(hAtomTbl, found)->uses;
        return found;
    }
    if (hAtomTbl != kSystemAtomTable || !validName(pszAtomName))
        return 0;
    auto& table = atoms();
    size_t index = 0;
    // Reuses the lowest free slot before growing.
    while (index < table.size() && table[index].uses > 0)
        ++index;
    // The last usable index is 0xEFFF, which gives atom 0xFFFF.
    if (index > kLastAtom - kFirstAtom)
        return 0;
    if (index == table.size())
        table.emplace_back();
    table[index].name = pszAtomName;
    table[index].uses = 1;
    return kFirstAtom + static_cast<ATOM>(index);
}

// Answers 0 on success and the atom itself on failure. A freed slot stays in the table, because
// removing it would renumber the atoms after it.
ATOM WinDeleteAtom(HATOMTBL hAtomTbl, ATOM atom)
{
    AtomEntry* entry = entryOf(hAtomTbl, atom);
    if (!entry)
        return atom;
    if (--entry->uses == 0)
        entry->name.clear();
    return 0;
}

ULONG WinQueryAtomName(HATOMTBL hAtomTbl, ATOM atom, PSZ pchBuffer, ULONG cchBufferMax)
{
    const AtomEntry* entry = entryOf(hAtomTbl, atom);
    if (!pchBuffer || cchBufferMax == 0)
        return 0;
    pchBuffer[0] = '\0';
    if (!entry)
        return 0;
    // A long name is cut to leave room for the zero, and the length answered is the one copied.
    const size_t length = std::min<size_t>(entry->name.size(), cchBufferMax - 1);
    std::memcpy(pchBuffer, entry->name.data(), length);
    pchBuffer[length] = '\0';
    return static_cast<ULONG>(length);
}

ULONG WinQueryAtomLength(HATOMTBL hAtomTbl, ATOM atom)
{
    const AtomEntry* entry = entryOf(hAtomTbl, atom);
    return entry ? static_cast<ULONG>(entry->name.size()) : 0;
}

ULONG WinQueryAtomUsage(HATOMTBL hAtomTbl, ATOM atom)
{
    const AtomEntry* entry = entryOf(hAtomTbl, atom);
    return entry ? entry->uses : 0;
}
