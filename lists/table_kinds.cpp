/*
 * Picks the table description for a node kind and reads a table's stored headings, falling back to
 * the columns' own titles when the bytes run out.
 */
#include "lists/table_kinds.h"

#include <cstdlib>

#include "lists/address_book.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"
#include "storage/node.h"

const ListKind* TableKindOf(ULONG nodeKind)
{
    switch (nodeKind) {
    case KIND_ADDRESS_BOOK:
        return &AddressBookKind();
    case KIND_TODO_LIST:
        return &TodoListKind();
    case KIND_LIST:
        return &TwoColumnListKind();
    default:
        return nullptr;
    }
}

RowRead TakeStoredTitles(std::span<const TableColumn> columns, ByteReader& content, std::span<char*> titles)
{
    if (titles.size() < columns.size())
        return RowRead::NoMemory;
    // Taken once, before the first read moves content: running out of bytes after one heading is
    // then damage, while content empty from the start gives the defaults and Ok.
    const bool stored = content.remaining() != 0;
    bool damaged = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        titles[i] = nullptr;
        if (!columns[i].storedTitle)
            continue;
        RowRead read = stored && !damaged ? TakeString(content, &titles[i]) : RowRead::Damaged;
        if (read == RowRead::Damaged) {
            damaged = stored;
            const size_t bytes = std::strlen(columns[i].title) + 1;
            titles[i] = static_cast<char*>(std::malloc(bytes));
            if (titles[i])
                std::memcpy(titles[i], columns[i].title, bytes);
            read = titles[i] ? RowRead::Ok : RowRead::NoMemory;
        }
        // titles[i] is null here, as a failed TakeString leaves it untouched, so only the entries
        // before i can hold memory to free.
        if (read == RowRead::NoMemory) {
            for (size_t j = 0; j < i; ++j) {
                std::free(titles[j]);
                titles[j] = nullptr;
            }
            return RowRead::NoMemory;
        }
    }
    return damaged ? RowRead::Damaged : RowRead::Ok;
}
