// Documents for the export tests, written through the storage writer: records in outline
// order with their depths, and the table contents row by row as the views store them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lists/row_codec.h"
#include "storage/byte_io.h"
#include "storage/document_format.h"
#include "storage/node.h"
#include "storage/node_flags.h"

namespace exportfixture {

using Bytes = std::vector<uint8_t>;

inline CDATE Date(unsigned year, unsigned month, unsigned day)
{
    return CDATE{static_cast<UCHAR>(day), static_cast<UCHAR>(month), static_cast<USHORT>(year)};
}

// A table's content: rows written one after another; entries counts them.
struct Content {
    Bytes bytes;
    ULONG entries = 0;

    Content& text(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        entries = 1;
        return *this;
    }
    Content& strings(std::initializer_list<std::string> list)
    {
        ByteWriter out(bytes);
        for (const std::string& s : list)
            PutString(out, s.c_str());
        return *this;
    }
    Content& date(const CDATE& d)
    {
        ByteWriter out(bytes);
        WriteDate(out, d);
        return *this;
    }
    Content& address(std::initializer_list<std::string> six, const CDATE& d)
    {
        strings(six).date(d);
        ++entries;
        return *this;
    }
    Content& task(const CDATE& entry, const CDATE& done, const CDATE& target, bool isDone, const std::string& text)
    {
        date(entry).date(done).date(target);
        ByteWriter out(bytes);
        out.U32(isDone ? 1 : 0);
        PutString(out, text.c_str());
        ++entries;
        return *this;
    }
    // The two headings of a list come first, outside the row count.
    Content& titles(const std::string& a, const std::string& b) { return strings({a, b}); }
    Content& item(const std::string& a, const std::string& b, const CDATE& d)
    {
        strings({a, b}).date(d);
        ++entries;
        return *this;
    }
};

inline Content Text(const std::string& s)
{
    return Content().text(s);
}

struct Entry {
    LONG depth;
    ULONG kind;
    std::string name;
    Content content;
    ULONG infoFlags = 0;
    SWP placement{};
};

// The header, then each entry with the has-children flag where the next one is deeper.
inline Bytes Document(const std::vector<Entry>& entries)
{
    Bytes bytes;
    ByteWriter out(bytes);
    WriteDocumentHeader(out, DocumentHeader{});
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        NodeFields f;
        f.depth = e.depth;
        f.kind = e.kind;
        if (i + 1 < entries.size() && entries[i + 1].depth > e.depth)
            f.flags |= NF_HAS_CHILDREN | NF_EXPANDED;
        SetNodeName(f, e.name.c_str());
        f.contentSize = static_cast<ULONG>(e.content.bytes.size());
        f.content = e.content.bytes.data();
        f.entries = e.content.entries;
        f.infoFlags = e.infoFlags;
        f.placement = e.placement;
        WriteNodeFileRecord(out, f);
    }
    return bytes;
}

// A small document with every kind.
inline std::vector<Entry> EveryKind()
{
    const CDATE none{};
    return {
        {0, KIND_ROOT, "Home", Text("Welcome *home*")},
        {1, KIND_BOOK, "Recipes", {}},
        {2, KIND_CHAPTER, "Soups", {}},
        {3, KIND_SECTION, "Cold", {}},
        {4, KIND_PAGE, "Gazpacho",
         Text("Tomatoes, 1kg\n\n# not a heading\n- not a list\n2. not a number\n  indented | pipe")},
        {5, KIND_PAGE, "Notes", Text("Chill it.")},
        {6, KIND_PAGE, "Deeper", {}},
        {1, KIND_ADDRESS_BOOK, "Friends",
         Content()
             .address({"Ann <Lee>", "030", "1234|5", "", "Main St 1\nBerlin", "likes _tea_"}, Date(2024, 3, 5))
             .address({"Bob", "", "", "", "", ""}, none)},
        {1, KIND_TODO_LIST, "Chores",
         Content()
             .task(Date(2024, 1, 2), Date(2024, 1, 5), Date(2024, 1, 4), true, "Wash [car]")
             .task(Date(2024, 2, 1), none, none, false, "Pay bills & taxes")},
        {1, KIND_LIST, "Books", Content().titles("Title\nof book", "Author").item("Dune", "Herbert", Date(1999, 12, 31))},
    };
}

}  // namespace exportfixture
