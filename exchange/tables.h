// The rows of the three table views as the exchange formats see them: UTF-8 texts and dates
// (not set: all zero). The views turn their records into these and back (lists/).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_text.h"

namespace exchange {

struct AddressEntry {
    std::string name;
    std::string areaCode;
    std::string phone;
    std::string extension;
    std::string address;  // lines separated by LF
    std::string notes;
    CDATE date{};
    std::string uid;  // written as the card's UID when set (exchange::RowUid)
};

struct TaskEntry {
    std::string task;
    CDATE entry{};
    CDATE target{};
    CDATE completed{};
    bool done = false;
    std::string uid;  // written as the to-do's UID when set; else one is made up
};

struct ListEntry {
    std::string first;
    std::string second;
    CDATE date{};
};

// What an import read: its rows, what the rows could not hold, and what went into the
// address book's notes as labelled lines (exchange/contact_details.h).
template <typename Entry>
struct Imported {
    std::vector<Entry> rows;
    LostItems lost;
    LostItems inNotes;
    // CSV: the columns that held something, by their header names: those read as what they
    // are, and those nobody knows, kept in Notes under their names.
    std::vector<std::string> columns;
    std::vector<std::string> otherColumns;
};

// ---- CSV: a header line, then one record per row ----

// Name, Area Code, Phone Number, Extension, Address, Notes, Date.
std::string WriteAddressCsv(const std::vector<AddressEntry>& rows);
// Task, Done (yes or empty), Entry Date, Target Date, Completion Date.
std::string WriteTaskCsv(const std::vector<TaskEntry>& rows);
// The two titles and Date.
std::string WriteListCsv(std::string_view title1, std::string_view title2, const std::vector<ListEntry>& rows);

// The address book and the to-do list find their columns by the header's names (in any
// order, any case); a file whose first line names none of them is refused. The address book
// also knows the columns of other programs' contact files, and keeps what its row has no
// cell for in Notes as labelled lines (exchange/contact_details.h), a column it does not
// know under the column's name; its export makes a column of each kind of labelled line.
// The to-do list counts the cells of columns it does not know as lost. The list takes its columns in order after the header
// line. Dates: 2024-03-15, 15.03.2024 or 3/15/2024.
bool ReadAddressCsv(std::string_view bytes, Imported<AddressEntry>& out, ReadError& error);
bool ReadTaskCsv(std::string_view bytes, Imported<TaskEntry>& out, ReadError& error);
bool ReadListCsv(std::string_view bytes, Imported<ListEntry>& out, ReadError& error);

}  // namespace exchange
