// A document file with one address book, written from the file layout, for the sync's
// tests of the command line and of the program.
#pragma once

#include <string>
#include <vector>

#include "exchange/tables.h"
#include "storage/node.h"
#include "sync/table_rows.h"
#include "tests/storage/layout_bytes.h"

namespace synctest {

using layout::Bytes;

// Builds the bytes of a document in memory, so that a test can write them to a file as they are.
// The document function puts the file's head first and then three records, each made by record: a
// parent at depth 0 and two children at depth 1, the second holding the contact rows. Those rows
// are ready-made bytes, one string a row, as person returns them.
inline Bytes record(int32_t depth, uint32_t kind, const std::string& name, const std::vector<std::string>& rows = {})
{
    Bytes r;
    r.le32(static_cast<uint32_t>(depth)).le32(kind).le32(kind == 258 ? NF_HAS_CHILDREN | NF_EXPANDED : 0).le32(0);
    r.add(layout::Stamps());
    r.le32(static_cast<uint32_t>(name.size() + 1)).text0(name);
    std::string content;
    for (const std::string& row : rows)
        content += row;
    r.le32(static_cast<uint32_t>(content.size()));
    // A record without rows ends with the zero length just written; the row count, placement and
    // font follow only where there is content.
    if (!content.empty()) {
        r.le32(static_cast<uint32_t>(rows.size())).text(content).le32(0).le32(0);
        r.add(layout::PlacementBlock(0, 200, 300, 50, 60));
        r.add(layout::FontBlock("Courier"));
        r.le16(10).le32(0);
    }
    return r;
}

inline Bytes document(const std::vector<std::string>& contacts)
{
    Bytes d;
    d.text("PMTSY").le32(101);
    d.add(layout::PlacementBlock(0, 600, 800, 40, 20));
    d.add(layout::PlacementBlock(0, 300, 260, 150, 0));
    d.add(layout::FontBlock("Helv"));
    d.le16(10);
    d.add(record(0, 258, "#0"));
    d.add(record(1, 261, "Notes"));
    d.add(record(1, KIND_ADDRESS_BOOK, "Contacts", contacts));
    return d;
}

inline std::string person(const std::string& name)
{
    exchange::AddressEntry e;
    e.name = name;
    e.date = {1, 1, 2027};
    return tablesync::AddressRowOf(e);
}

}  // namespace synctest
