// The table views' exchange readers on any bytes; the first byte chooses the reader (vCard,
// iCalendar, or the address book's, to-do list's or list's CSV), the rest is the file. A
// refused file gives no row and a reason; a file read gives rows whose texts are UTF-8 without
// zero bytes (they become cells). Rows written again as CSV read back the same; rows read
// from a vCard, written as vCard and read again, keep every text a vCard value can hold; to-dos
// written as a calendar and read again are the same.
#include <string>
#include <string_view>

#include "exchange/icalendar.h"
#include "exchange/tables.h"
#include "exchange/vcard.h"
#include "fuzz/harness.h"

namespace {

using namespace exchange;

bool cellOk(const std::string& s)
{
    return IsValidUtf8(s) && s.find('\0') == std::string::npos;
}

// A text as a vCard value can hold it.
std::string writable(const std::string& s)
{
    return WithoutControls(s);
}

bool sameDate(const CDATE& a, const CDATE& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

template <typename Entry>
bool refusedCleanly(bool read, const Imported<Entry>& got, const ReadError& error, const char* reader)
{
    if (read)
        return true;
    PM_CHECK(got.rows.empty(), std::string(reader) + ": a refused file gave rows");
    PM_CHECK(!error.text.empty(), std::string(reader) + ": refused without a reason");
    return false;
}

// What a calendar can hold of a to-do: libical writes no date after the year 3000.
TaskEntry withoutLateDates(TaskEntry t)
{
    for (CDATE* d : {&t.entry, &t.target, &t.completed})
        if (d->year > 3000)
            *d = CDATE{};
    return t;
}

bool sameAddress(const AddressEntry& a, const AddressEntry& b)
{
    return a.name == b.name && a.areaCode == b.areaCode && a.phone == b.phone && a.extension == b.extension &&
           a.address == b.address && a.notes == b.notes && sameDate(a.date, b.date);
}

bool sameTask(const TaskEntry& a, const TaskEntry& b)
{
    return a.task == b.task && a.done == b.done && sameDate(a.entry, b.entry) && sameDate(a.target, b.target) &&
           sameDate(a.completed, b.completed);
}

void addresses(std::string_view file, bool vcard)
{
    Imported<AddressEntry> got;
    ReadError error;
    const bool read = vcard ? ReadVCards(file, got, error) : ReadAddressCsv(file, got, error);
    if (!refusedCleanly(read, got, error, vcard ? "vCard" : "address CSV"))
        return;
    for (const AddressEntry& a : got.rows)
        PM_CHECK(cellOk(a.name) && cellOk(a.areaCode) && cellOk(a.phone) && cellOk(a.extension) && cellOk(a.address) &&
                     cellOk(a.notes),
                 "a cell that is not UTF-8 or holds a zero byte");
    if (vcard) {
        // The texts but the phone come back as they were read, without the control
        // characters a vCard value cannot hold (the phone is one text split by its marks);
        // a name or an address of nothing but blanks is no name or address.
        Imported<AddressEntry> again;
        PM_CHECK(ReadVCards(WriteVCards(got.rows), again, error), "written vCard refused: " + error.text);
        PM_CHECK(again.rows.size() == got.rows.size(), "written vCard gave another number of cards");
        for (size_t i = 0; i < again.rows.size() && i < got.rows.size(); ++i) {
            const AddressEntry& a = again.rows[i];
            const AddressEntry& b = got.rows[i];
            // Blank is judged after the control characters are gone: a name of control
            // characters and tabs goes out as tabs alone, which is no name.
            const std::string name = writable(b.name);
            const std::string address = writable(b.address);
            PM_CHECK(a.name == (TrimBlanks(name).empty() ? std::string() : name) &&
                         a.address == (TrimBlanks(address).empty() ? std::string() : address) &&
                         a.notes == writable(b.notes) && sameDate(a.date, b.date),
                     "a card changed on its way out and back: " + pmfuzz::printable(b.name) + " / " +
                         pmfuzz::printable(a.name) + ", " + pmfuzz::printable(b.address) + " / " +
                         pmfuzz::printable(a.address));
        }
    } else {
        Imported<AddressEntry> again;
        PM_CHECK(ReadAddressCsv(WriteAddressCsv(got.rows), again, error), "written CSV refused: " + error.text);
        PM_CHECK(again.rows.size() == got.rows.size(), "written CSV gave another number of rows");
        for (size_t i = 0; i < again.rows.size() && i < got.rows.size(); ++i)
            PM_CHECK(sameAddress(again.rows[i], got.rows[i]), "a CSV row changed on its way out and back");
    }
}

void tasks(std::string_view file, bool calendar)
{
    Imported<TaskEntry> got;
    ReadError error;
    const bool read = calendar ? ReadTodoCalendar(file, got, error) : ReadTaskCsv(file, got, error);
    if (!refusedCleanly(read, got, error, calendar ? "iCalendar" : "to-do CSV"))
        return;
    for (const TaskEntry& t : got.rows)
        PM_CHECK(cellOk(t.task), "a task that is not UTF-8 or holds a zero byte");
    if (calendar) {
        Imported<TaskEntry> again;
        PM_CHECK(ReadTodoCalendar(WriteTodoCalendar(got.rows), again, error), "written calendar refused: " + error.text);
        PM_CHECK(again.rows.size() == got.rows.size(), "written calendar gave another number of to-dos");
        for (size_t i = 0; i < again.rows.size() && i < got.rows.size(); ++i)
            PM_CHECK(sameTask(again.rows[i], withoutLateDates(got.rows[i])),
                     "a to-do changed on its way out and back: " + pmfuzz::printable(got.rows[i].task) + " / " +
                         pmfuzz::printable(again.rows[i].task));
    } else {
        Imported<TaskEntry> again;
        PM_CHECK(ReadTaskCsv(WriteTaskCsv(got.rows), again, error), "written CSV refused: " + error.text);
        PM_CHECK(again.rows.size() == got.rows.size(), "written CSV gave another number of rows");
        for (size_t i = 0; i < again.rows.size() && i < got.rows.size(); ++i)
            PM_CHECK(sameTask(again.rows[i], got.rows[i]), "a CSV row changed on its way out and back");
    }
}

void list(std::string_view file)
{
    Imported<ListEntry> got;
    ReadError error;
    if (!refusedCleanly(ReadListCsv(file, got, error), got, error, "list CSV"))
        return;
    Imported<ListEntry> again;
    PM_CHECK(ReadListCsv(WriteListCsv("A", "B", got.rows), again, error), "written CSV refused: " + error.text);
    PM_CHECK(again.rows.size() == got.rows.size(), "written CSV gave another number of rows");
    for (size_t i = 0; i < again.rows.size() && i < got.rows.size(); ++i)
        PM_CHECK(again.rows[i].first == got.rows[i].first && again.rows[i].second == got.rows[i].second &&
                     sameDate(again.rows[i].date, got.rows[i].date) && cellOk(got.rows[i].first) &&
                     cellOk(got.rows[i].second),
                 "a list row changed on its way out and back");
}

}  // namespace

PM_FUZZ_HARNESS(exchange_readers)
{
    if (size == 0)
        return;
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0: addresses(file, true); break;
    case 1: tasks(file, true); break;
    case 2: addresses(file, false); break;
    case 3: tasks(file, false); break;
    default: list(file); break;
    }
}
