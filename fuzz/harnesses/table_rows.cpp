// The table views' row codec on any bytes, for each kind (the first byte chooses it): rows are
// read one after the other as a content block is; every row read is written back as exactly
// the bytes it was read from, and a row that is refused leaves the reader where it was and the
// record untouched. The same for the whole input as one clipboard row.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/harness.h"
#include "lists/address_book.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"

namespace {

const ListKind& kindFor(uint8_t choice)
{
    switch (choice % 3) {
    case 0:
        return AddressBookKind();
    case 1:
        return TodoListKind();
    default:
        return TwoColumnListKind();
    }
}

// One row from the reader into a scratch record; false when the row was refused.
bool oneRow(const ListKind& kind, ByteReader& in, const uint8_t* base)
{
    const size_t bytes = sizeof(RECORDCORE) + kind.recordExtra;
    auto* record = static_cast<PRECORDCORE>(std::calloc(1, bytes));
    if (!record)
        return false;
    const size_t before = in.position();
    const RowRead read = kind.decodeRow(in, record);
    bool ok = read == RowRead::Ok;
    if (!ok) {
        std::vector<uint8_t> zeros(bytes, 0);
        PM_CHECK(in.position() == before, "a refused row moved the reader");
        PM_CHECK(std::memcmp(record, zeros.data(), bytes) == 0, "a refused row changed the record");
    } else {
        const size_t used = in.position() - before;
        PM_CHECK(kind.rowBytes(record) == used, "a row measures other than the bytes it was read from");
        std::vector<uint8_t> again(used + 1, 0xEE);
        ByteWriter out(again.data(), used);
        kind.writeRow(record, out);
        PM_CHECK(out.ok() && out.written() == used, "a row writes another length than it measures");
        PM_CHECK(std::memcmp(again.data(), base + before, used) == 0,
                 "a row writes other bytes than it was read from: " + pmfuzz::printable(base + before, used));
        PM_CHECK(again[used] == 0xEE, "a row writes past its length");
        kind.freeRow(record);
    }
    std::free(record);
    return ok;
}

}  // namespace

PM_FUZZ_HARNESS(table_rows)
{
    if (size == 0)
        return;
    const ListKind& kind = kindFor(data[0]);
    const uint8_t* rows = data + 1;
    const size_t left = size - 1;

    ByteReader content(rows, left);
    size_t count = 0;
    while (content.remaining() > 0 && oneRow(kind, content, rows))
        ++count;
    PM_CHECK(content.position() <= left, "rows were read past the block");

    ByteReader clip(rows, left);
    oneRow(kind, clip, rows);
    (void)count;
}
