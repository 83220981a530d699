// The system atom table.
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "platform/pmclip.h"

namespace {

// These tests drive the system atom table through its public calls: counted adds and deletes,
// case-sensitive lookup, copying a name into a bounded buffer, and refusal of unusable names or
// tables. Each test deletes the atoms it adds, because the use counts expected here hold only if
// no earlier use is left in the table.
TEST(Atoms, SameNameSameAtomCounted)
{
    const HATOMTBL table = WinQuerySystemAtomTable();
    const ATOM tree = WinAddAtom(table, "Ordavo ! Tree");
    ASSERT_NE(tree, 0u);
    EXPECT_NE(tree, CF_TEXT) << "atoms never collide with predefined formats";
    const ATOM addr = WinAddAtom(table, "Ordavo ! Addr");
    EXPECT_NE(addr, tree);
    EXPECT_EQ(WinAddAtom(table, "Ordavo ! Tree"), tree);
    EXPECT_EQ(WinQueryAtomUsage(table, tree), 2u);
    EXPECT_NE(WinFindAtom(table, "ordavo ! tree"), tree) << "case counts";
    EXPECT_EQ(WinFindAtom(table, "Ordavo ! Tree"), tree);
    EXPECT_EQ(WinQueryAtomUsage(table, tree), 2u) << "finding does not count";

    EXPECT_EQ(WinDeleteAtom(table, tree), 0u);
    EXPECT_EQ(WinFindAtom(table, "Ordavo ! Tree"), tree) << "one use is left";
    EXPECT_EQ(WinDeleteAtom(table, tree), 0u);
    EXPECT_EQ(WinFindAtom(table, "Ordavo ! Tree"), 0u);
    // Success is 0 and failure hands back the atom itself, so this result is compared with tree
    // and not with zero.
    EXPECT_EQ(WinDeleteAtom(table, tree), tree) << "deleting a gone atom fails";
    EXPECT_EQ(WinQueryAtomLength(table, tree), 0u);
    EXPECT_EQ(WinDeleteAtom(table, addr), 0u);
}

TEST(Atoms, NamesAreCopiedWithinTheBuffer)
{
    const HATOMTBL table = WinQuerySystemAtomTable();
    const ATOM atom = WinAddAtom(table, "Ordavo ! ToDo");
    char buffer[32];
    EXPECT_EQ(WinQueryAtomName(table, atom, buffer, sizeof buffer), 13u);
    EXPECT_STREQ(buffer, "Ordavo ! ToDo");
    std::memset(buffer, 'x', sizeof buffer);
    // Room for 7 bytes means 6 characters and the terminator: "Ordavo" fills indexes 0 to 6, so
    // index 7 must still hold the 'x'.
    EXPECT_EQ(WinQueryAtomName(table, atom, buffer, 7), 6u);
    EXPECT_STREQ(buffer, "Ordavo");
    EXPECT_EQ(buffer[7], 'x') << "nothing written past the buffer";
    EXPECT_EQ(WinQueryAtomLength(table, atom), 13u);
    // An unknown atom also resets the buffer to an empty string, so the earlier "Ordavo" cannot be
    // taken for its name.
    EXPECT_EQ(WinQueryAtomName(table, atom + 999, buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "");
    WinDeleteAtom(table, atom);
}

TEST(Atoms, BadNamesAndTablesGiveNoAtom)
{
    const HATOMTBL table = WinQuerySystemAtomTable();
    EXPECT_EQ(WinAddAtom(table, nullptr), 0u);
    EXPECT_EQ(WinAddAtom(table, ""), 0u);
    // One character over the limit is refused; the add of exactly MAXATOMNAME characters below
    // must succeed.
    EXPECT_EQ(WinAddAtom(table, std::string(MAXATOMNAME + 1, 'n').c_str()), 0u);
    EXPECT_EQ(WinAddAtom(table + 1, "Ordavo ! Lst2"), 0u);
    const ATOM longest = WinAddAtom(table, std::string(MAXATOMNAME, 'n').c_str());
    EXPECT_NE(longest, 0u);
    WinDeleteAtom(table, longest);
}

}  // namespace
