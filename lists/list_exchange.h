// The table views' exchange commands: the File menu items that write a view's rows to a
// file in a format other programs read (vCard, iCalendar, CSV) and read such a file into
// new rows. The formats themselves are exchange/'s; here the rows become their entries and
// back, and the files are asked for, read and written.
#pragma once

#include <string>

#include "exchange/tables.h"
#include "lists/address_book.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"

// The commands' places in a kind's range (base + 30 ..).
constexpr USHORT LIST_EXCHANGE_EXPORT_CSV = 30;
constexpr USHORT LIST_EXCHANGE_IMPORT_CSV = 31;
constexpr USHORT LIST_EXCHANGE_EXPORT_VCARD = 32;
constexpr USHORT LIST_EXCHANGE_IMPORT_VCARD = 33;
constexpr USHORT LIST_EXCHANGE_EXPORT_ICALENDAR = 34;
constexpr USHORT LIST_EXCHANGE_IMPORT_ICALENDAR = 35;

constexpr USHORT ADDR_CMD_EXPORT_CSV = ADDR_CMD_FILE + LIST_EXCHANGE_EXPORT_CSV;
constexpr USHORT ADDR_CMD_IMPORT_CSV = ADDR_CMD_FILE + LIST_EXCHANGE_IMPORT_CSV;
constexpr USHORT ADDR_CMD_EXPORT_VCARD = ADDR_CMD_FILE + LIST_EXCHANGE_EXPORT_VCARD;
constexpr USHORT ADDR_CMD_IMPORT_VCARD = ADDR_CMD_FILE + LIST_EXCHANGE_IMPORT_VCARD;
constexpr USHORT TODO_CMD_EXPORT_CSV = TODO_CMD_FILE + LIST_EXCHANGE_EXPORT_CSV;
constexpr USHORT TODO_CMD_IMPORT_CSV = TODO_CMD_FILE + LIST_EXCHANGE_IMPORT_CSV;
constexpr USHORT TODO_CMD_EXPORT_ICALENDAR = TODO_CMD_FILE + LIST_EXCHANGE_EXPORT_ICALENDAR;
constexpr USHORT TODO_CMD_IMPORT_ICALENDAR = TODO_CMD_FILE + LIST_EXCHANGE_IMPORT_ICALENDAR;
constexpr USHORT LIST_CMD_EXPORT_CSV = LIST_CMD_FILE + LIST_EXCHANGE_EXPORT_CSV;
constexpr USHORT LIST_CMD_IMPORT_CSV = LIST_CMD_FILE + LIST_EXCHANGE_IMPORT_CSV;

// Handles an exchange command of the kind; false when cmd is none of them. An export asks
// for the file (and before replacing one) and writes it through the safe save; an import
// reads the whole file and adds all its rows after the selected one, or none when the file
// cannot be read, and says how many came in and what they could not hold.
bool ListExchangeCommand(const ListKind& kind, HWND view, NodeRecord* node, USHORT cmd);

// A file dropped on a view: whether the kind imports a file of that name (.vcf into an
// address book, .ics into a to-do list, .csv into any), and the import of it, as the File
// menu's.
bool ListTakesDroppedFile(const ListKind& kind, const std::string& path);
void ListImportDroppedFile(const ListKind& kind, HWND view, const std::string& path);

// What the UIDs of a table's rows are made from, before the row's naming text: the
// document's and the table's creation stamps, which a move or a rename keeps. The second
// form for readers of a file without the outline (the command line's sync).
std::string RowUidPrefix(const NodeRecord* table);
std::string RowUidPrefix(const NodeStamp& document, const NodeStamp& table);

// A row record as the exchange formats' entry (texts in UTF-8, no UID), and an entry into a
// record whose texts point into the entry; a date never set becomes today, as Add gives it.
exchange::AddressEntry EntryOfAddressRecord(const AddressRecord& a);
exchange::TaskEntry EntryOfTodoRecord(const TodoRecord& t);
void FillAddressRecord(const exchange::AddressEntry& e, AddressRecord& a);
void FillTodoRecord(const exchange::TaskEntry& e, TodoRecord& t);
