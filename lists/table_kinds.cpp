#include "lists/table_kinds.h"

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
