// The table kind of a node kind, for code that reads table contents without a view.
#pragma once

#include "lists/list_view.h"

// The address book's, the to-do list's or the list's description; null for the kinds of
// nodes that hold text.
const ListKind* TableKindOf(ULONG nodeKind);
