/*
 * Supplies what the shared list view needs for a table of dated tasks: kKind gathers the columns
 * and callbacks, and ListViewProc runs the window with it. decodeRow and newRow give a record its
 * heap strings, writeRow stores the row and freeRow releases the strings. The check text and the
 * due look are derived, so a changed done flag goes through setCheck and a changed flag or date
 * through markDue. Edits of the mark and the dates are made first and then leave an undo step that
 * points at the row.
 */
#include "lists/todo_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "lists/edit_date_dialog.h"
#include "lists/list_exchange.h"
#include "lists/list_history.h"
#include "platform/pmdlg.h"
#include "platform/pmlang.h"
#include "program/clipboard_formats.h"

namespace {

TodoRecord* rowOf(PRECORDCORE r)
{
    return reinterpret_cast<TodoRecord*>(r);
}

const TodoRecord* rowOf(const RECORDCORE* r)
{
    return reinterpret_cast<const TodoRecord*>(r);
}

constexpr ULONG kDateColumn = CFA_DATE | CFA_SEPARATOR | CFA_HORZSEPARATOR | CFA_TOP;

const TableColumn kColumns[] = {
    {"Done\nDate", offsetof(TodoRecord, doneDate), TableColumn::Date, kDateColumn, CFA_FITITLEREADONLY},
    {"Target\nDate", offsetof(TodoRecord, targetDate), TableColumn::Date, kDateColumn, CFA_FITITLEREADONLY},
    {"Entry\nDate", offsetof(TodoRecord, entryDate), TableColumn::Date, kDateColumn, CFA_FITITLEREADONLY},
    {.title = "?",
     .offset = offsetof(TodoRecord, checkText),
     .cell = TableColumn::Mark,
     .flData = CFA_STRING | CFA_FIREADONLY | CFA_SEPARATOR | CFA_HORZSEPARATOR,
     .flTitle = CFA_FITITLEREADONLY,
     .spelledTitle = "Done"},
    {"Task", offsetof(TodoRecord, taskText), TableColumn::Text, CFA_STRING | CFA_HORZSEPARATOR | CFA_TOP,
     CFA_FITITLEREADONLY},
};
static_assert(std::size(kColumns) <= TABLE_MAX_COLUMNS);
// Both are positions in kColumns counted from 0, so they have to move with any column added or
// reordered there.
constexpr ULONG kLastLeftColumn = 2;  // Entry Date
constexpr LONG kTaskColumn = 4;

int compareDates(const CDATE& a, const CDATE& b);

CDATE today()
{
    CDATE date{};
    StampNow(&date, nullptr);
    return date;
}

// The row's look as of today; answers whether it changed. Only the view draws it: the
// stored bytes know nothing of it.
bool markDue(TodoRecord* t, const CDATE& day)
{
    // Only the two due bits are cleared and set again; other attributes, such as selection, stay.
    // The old value lets MarkDueRows redraw just the rows whose look differs.
    const ULONG before = t->core.flRecordAttr;
    t->core.flRecordAttr &= ~(CRA_ATTENTION | CRA_WARNING);
    switch (TodoDueOn(*t, day)) {
    case TodoDue::Today:
        t->core.flRecordAttr |= CRA_ATTENTION;
        break;
    case TodoDue::Overdue:
        t->core.flRecordAttr |= CRA_WARNING;
        break;
    case TodoDue::No:
        break;
    }
    return t->core.flRecordAttr != before;
}

void setCheck(TodoRecord* t)
{
    t->checkText[0] = t->done ? TODO_CHECK_MARK : ' ';
    t->checkText[1] = 0;
}

// Everything is read into locals, and the record is filled only when the whole row and the check
// buffer are there. On failure the task string is freed and the reader goes back to start, so the
// caller finds both as before.
RowRead decodeRow(ByteReader& in, PRECORDCORE r)
{
    TodoRecord* t = rowOf(r);
    ByteReader start = in;
    CDATE entry{}, done{}, target{};
    uint32_t doneFlag = 0;
    if (!ReadDate(in, entry) || !ReadDate(in, done) || !ReadDate(in, target) || !in.U32(doneFlag)) {
        in = start;
        return RowRead::Damaged;
    }
    char* task = nullptr;
    RowRead result = TakeString(in, &task);
    char* check = result == RowRead::Ok ? static_cast<char*>(std::malloc(2)) : nullptr;
    if (result == RowRead::Ok && !check)
        result = RowRead::NoMemory;
    if (result != RowRead::Ok) {
        std::free(task);
        in = start;
        return result;
    }
    t->entryDate = entry;
    t->doneDate = done;
    t->targetDate = target;
    t->done = doneFlag;
    t->taskText = task;
    t->checkText = check;
    setCheck(t);
    return RowRead::Ok;
}

// Three dates and the done flag take 4 bytes each, 16 in all; a task "Milk" adds 5, so 21. The
// check text is not stored, and the sum must match what writeRow puts out.
size_t rowBytes(const RECORDCORE* r)
{
    return 16 + StringBytes(rowOf(r)->taskText);
}

void writeRow(const RECORDCORE* r, ByteWriter& out)
{
    const TodoRecord* t = rowOf(r);
    WriteDate(out, t->entryDate);
    WriteDate(out, t->doneDate);
    WriteDate(out, t->targetDate);
    out.U32(t->done);
    PutString(out, t->taskText);
}

void freeRow(PRECORDCORE r)
{
    TodoRecord* t = rowOf(r);
    char** slots[] = {&t->checkText, &t->taskText};
    FreeStrings(slots, 2);
}

// Both strings are tried before the test, so freeRow can clear up whichever one was had. A new row
// is not done, has today as its entry date and leaves the other two dates unset (year 0).
bool newRow(PRECORDCORE r)
{
    TodoRecord* t = rowOf(r);
    t->taskText = NewEmptyString();
    t->checkText = static_cast<char*>(std::malloc(2));
    if (!t->taskText || !t->checkText) {
        freeRow(r);
        return false;
    }
    StampNow(&t->entryDate, nullptr);
    t->doneDate = CDATE{};
    t->targetDate = CDATE{};
    t->done = 0;
    setCheck(t);
    return true;
}

// Only the row changed: redrawing the whole table would measure every row again.
void redraw(HWND cnr, PRECORDCORE row)
{
    markDue(rowOf(row), today());
    WinSendMsg(cnr, CM_INVALIDATERECORD, MPFROMP(&row), MPFROMSHORT(1));
}

void flipDone(HWND cnr, PRECORDCORE row)
{
    TodoRecord* t = rowOf(row);
    t->done = t->done ? 0 : 1;
    setCheck(t);
    redraw(cnr, row);
}

// "Milk" in "Undo done mark of Milk".
std::string taskName(PRECORDCORE row)
{
    const char* task = rowOf(row)->taskText;
    return task && *task ? undo::MenuName(task) : PmText("a blank row");
}

// Undo and Redo each turn the mark over again.
class DoneStep : public undo::Step {
public:
    DoneStep(HWND cnr, PRECORDCORE row) : cnr_(cnr), row_(row) {}
    std::string name() const override { return PmText("done mark of %1", {taskName(row_)}); }
    std::size_t bytes() const override { return sizeof *this; }
    bool undo() override { return flip(); }
    bool redo() override { return flip(); }

private:
    bool flip()
    {
        flipDone(cnr_, row_);
        return true;
    }
    HWND cnr_;
    PRECORDCORE row_;
};

// A date the dialog set: the step holds the other one, and each way swaps.
class DateStep : public undo::Step {
public:
    // row and date point into the container's record, so the step must not be used once that
    // record is freed.
    DateStep(HWND cnr, PRECORDCORE row, CDATE* date, const CDATE& held, std::string name)
        : cnr_(cnr), row_(row), date_(date), held_(held), name_(std::move(name))
    {
    }
    std::string name() const override { return PmText("%1 of %2", {name_, taskName(row_)}); }
    std::size_t bytes() const override { return sizeof *this; }
    bool undo() override { return swap(); }
    bool redo() override { return swap(); }

private:
    bool swap()
    {
        // After an edit from the 1st to the 5th, held_ is the 1st; undo puts the 1st in the row
        // and the 5th in held_, and redo swaps them back.
        std::swap(*date_, held_);
        redraw(cnr_, row_);
        return true;
    }
    HWND cnr_;
    PRECORDCORE row_;
    CDATE* date_;
    CDATE held_;
    std::string name_;
};

void toggleDone(HWND view, NodeRecord* node, PRECORDCORE row)
{
    HWND cnr = node->info->viewControl;
    flipDone(cnr, row);
    MarkViewChanged(node->info);
    RecordListStep(view, std::unique_ptr<undo::Step>(new (std::nothrow) DoneStep(cnr, row)));
}

// The dialog edits a copy: the row is written only when it is still there afterwards.
void editDate(HWND view, NodeRecord* node, USHORT cmd)
{
    NodeInfo* info = node->info;
    DateEditRequest* request = info->dateEdit;
    PRECORDCORE row = SelectedRow(info->viewControl);
    if (!row || !request)
        return;
    TodoRecord* t = rowOf(row);
    CDATE* date = cmd == TODO_CMD_ENTRY_DATE ? &t->entryDate : cmd == TODO_CMD_TARGET_DATE ? &t->targetDate : &t->doneDate;
    const std::string title = PmText(cmd == TODO_CMD_ENTRY_DATE    ? "Entry Date"
                                     : cmd == TODO_CMD_TARGET_DATE ? "Target Date"
                                                                   : "Completion Date");
    std::string step = PmText(cmd == TODO_CMD_ENTRY_DATE    ? "entry date"
                              : cmd == TODO_CMD_TARGET_DATE ? "target date"
                                                            : "completion date");
    std::strncpy(request->title, title.c_str(), sizeof request->title - 1);
    request->title[sizeof request->title - 1] = 0;
    // The dialog works on this local copy through request->date, so a cancelled edit leaves the
    // row alone. The copy is gone when this method returns, which is why the pointer is cleared
    // below.
    CDATE edited = *date;
    request->date = &edited;
    const ULONG result = WinDlgBox(HWND_DESKTOP, view, EditDateDialogProc, NULLHANDLE, EDIT_DATE_DIALOG_ID, request);
    // Messages run while the dialog is open, so the list may have been closed meanwhile and
    // released may have freed request. It is touched only if the view still has this node and the
    // same request.
    if (ListStillBound(view, node) && info->dateEdit == request)
        request->date = nullptr;
    if (result != TRUE || !ListStillBound(view, node))
        return;
    // date points into the row, so the container is asked about the row before date is used again.
    if (!LONGFROMMR(WinSendMsg(info->viewControl, CM_QUERYRECORDINFO, MPFROMP(&row), MPFROMSHORT(1))))
        return;
    const CDATE before = *date;
    *date = edited;
    redraw(info->viewControl, row);
    MarkViewChanged(info);
    RecordListStep(view, std::unique_ptr<undo::Step>(
                             new (std::nothrow) DateStep(info->viewControl, row, date, before, std::move(step))));
}

// The one setting that the menu, the Remind command and SetTodoReminderSetting share. As a static
// inside a function it exists from the first call, even one made while other globals are being
// initialised.
TodoReminderSetting& reminderSetting()
{
    static TodoReminderSetting setting;
    return setting;
}

void initEditMenu(HWND, NodeRecord* node, HWND menu)
{
    const TodoReminderSetting& s = reminderSetting();
    const bool known = s.isOn && s.turn && node;
    const bool on = known && s.isOn(node);
    // The mask names both bits, so each call sets or clears both: a reminder that is on gives a
    // checked, enabled item, and no registered setting an unchecked, disabled one.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(TODO_CMD_REMIND, TRUE),
               MPFROM2SHORT(MIA_CHECKED | MIA_DISABLED, (on ? MIA_CHECKED : 0) | (known ? 0 : MIA_DISABLED)));
}

bool command(HWND view, NodeRecord* node, USHORT cmd)
{
    NodeInfo* info = node->info;
    HWND cnr = info->viewControl;
    switch (cmd) {
    case TODO_CMD_TASK:
        if (info->viewEditing)
            WinSendMsg(cnr, CM_CLOSEEDIT, nullptr, nullptr);
        else if (PRECORDCORE row = SelectedRow(cnr))
            OpenCellEdit(cnr, row, info->editColumn, CID_RIGHTDVWND);
        return true;
    case TODO_CMD_ENTRY_DATE:
    case TODO_CMD_TARGET_DATE:
    case TODO_CMD_DONE_DATE:
        editDate(view, node, cmd);
        return true;
    case TODO_CMD_REMIND:
        if (const TodoReminderSetting& s = reminderSetting(); s.isOn && s.turn)
            s.turn(node, !s.isOn(node));
        return true;
    default:
        return ListExchangeCommand(TodoListKind(), view, node, cmd);
    }
}

// The request made here serves each date edit until released frees it. Without memory the answer
// is false and the rows are not marked.
bool loaded(HWND, NodeRecord* node)
{
    auto* request = static_cast<DateEditRequest*>(std::calloc(1, sizeof(DateEditRequest)));
    node->info->dateEdit = request;
    if (request)
        MarkDueRows(node->info->viewControl);
    return request != nullptr;
}

// Pasted and imported rows show what is due as loaded ones do, with one look at the clock.
void rowsAdded(std::span<const PRECORDCORE> rows)
{
    const CDATE day = today();
    for (PRECORDCORE r : rows)
        markDue(rowOf(r), day);
}

void released(NodeRecord* node)
{
    std::free(node->info->dateEdit);
    node->info->dateEdit = nullptr;
}

ATOM format()
{
    return clipboardFormats.atomToDo;
}

const USHORT kRowCommands[] = {TODO_CMD_CUT,         TODO_CMD_COPY,         TODO_CMD_DELETE, TODO_CMD_ENTRY_DATE,
                               TODO_CMD_TARGET_DATE, TODO_CMD_DONE_DATE, TODO_CMD_TASK};
// Task must find an open edit still open, since command then closes it; were the edit ended
// beforehand, the same command would open it again.
const USHORT kKeepEdit[] = {TODO_CMD_TASK};
const ListSortCommand kSorts[] = {
    {TODO_CMD_SORT_ENTRY, CompareTodoDates},
    {TODO_CMD_SORT_TARGET, CompareTodoDates},
    {TODO_CMD_SORT_DONE, CompareTodoDates},
};

const ListKind kKind = {
    .kind = KIND_TODO_LIST,
    .helpPanel = 275,
    .format = format,
    .cmdBase = TODO_CMD_FILE,
    .cmdFont = TODO_CMD_FONT,
    .cmdFirstEdit = TODO_CMD_TASK,
    .rowCommands = kRowCommands,
    .keepEditCommands = kKeepEdit,
    .sorts = kSorts,
    .recordExtra = sizeof(TodoRecord) - sizeof(RECORDCORE),
    .stampOffset = offsetof(TodoRecord, entryDate),
    .columns = kColumns,
    .lastLeftColumn = kLastLeftColumn,
    .editColumn = kTaskColumn,  // the Task command opens it
    // No default split bar: a list never stored has 0, where the container shows the dates whole.
    .decodeRow = decodeRow,
    .rowBytes = rowBytes,
    .writeRow = writeRow,
    .freeRow = freeRow,
    .newRow = newRow,
    .command = command,
    .enter = toggleDone,
    .loaded = loaded,
    .released = released,
    .rowsAdded = rowsAdded,
    .initEditMenu = initEditMenu,
};

// Year decides first, then month, then day, so 2024-01-31 comes before 2024-02-01 though its day
// is greater. An unset date has year 0 and lands before dates with a year.
int compareDates(const CDATE& a, const CDATE& b)
{
    if (a.year != b.year)
        return a.year < b.year ? -1 : 1;
    if (a.month != b.month)
        return a.month < b.month ? -1 : 1;
    if (a.day != b.day)
        return a.day < b.day ? -1 : 1;
    return 0;
}

}  // namespace

SHORT CompareTodoDates(PRECORDCORE a, PRECORDCORE b, PVOID storage)
{
    const ULONG cmd = storage ? *static_cast<const ULONG*>(storage) : TODO_CMD_SORT_ENTRY;
    const TodoRecord* x = rowOf(a);
    const TodoRecord* y = rowOf(b);
    switch (cmd) {
    case TODO_CMD_SORT_TARGET:
        return static_cast<SHORT>(compareDates(x->targetDate, y->targetDate));
    case TODO_CMD_SORT_DONE:
        return static_cast<SHORT>(compareDates(x->doneDate, y->doneDate));
    default:
        return static_cast<SHORT>(compareDates(x->entryDate, y->entryDate));
    }
}

const ListKind& TodoListKind()
{
    return kKind;
}

void SetTodoReminderSetting(const TodoReminderSetting& setting)
{
    reminderSetting() = setting;
}

TodoDue TodoDueOn(const TodoRecord& task, const CDATE& today)
{
    // An unset date would otherwise compare as earlier than today and make the task overdue.
    if (task.done || task.targetDate.year == 0)
        return TodoDue::No;
    const int c = compareDates(task.targetDate, today);
    return c < 0 ? TodoDue::Overdue : c == 0 ? TodoDue::Today : TodoDue::No;
}

// Overdue tasks count too. With today March 30 and days 3 the limit is April 2: a target of April
// 2 is within, April 3 is not.
bool TodoDueWithin(const TodoRecord& task, const CDATE& today, int days)
{
    return !task.done && task.targetDate.year != 0 && compareDates(task.targetDate, DateAfterDays(today, days)) <= 0;
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
long daysFromCivil(long y, unsigned m, unsigned d)
{
    // Years are counted from March, so the leap day is the last day of its year, and January and
    // February belong to the year before.
    y -= m <= 2;
    // An era is 400 years, 146097 days. Subtracting 399 first makes the division round down for a
    // negative year, such as the -1 that January of year 0 becomes.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // For m above 2 the -3 wraps in unsigned arithmetic and gives m - 3, so March is 0 and
    // February 11. 2024-03-01 has doy 0, yoe 24 and doe 8766: 5 * 146097 + 8766 - 719468 = 19783.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The way back: 19783 becomes 739251, which is era 5 with 8766 days left, then yoe 24, doy 0 and
// mp 0, so 2024-03-01.
CDATE civilFromDays(long z)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const long y = static_cast<long>(yoe) + era * 400 + (m <= 2);
    CDATE date{};
    date.day = static_cast<UCHAR>(d);
    date.month = static_cast<UCHAR>(m);
    // The year has to fit a USHORT: a later one is held at 65535 instead of wrapping.
    date.year = static_cast<USHORT>(std::clamp(y, 0L, 65535L));
    return date;
}

}  // namespace

CDATE DateAfterDays(const CDATE& date, int days)
{
    // Zero or negative days, or a month or day out of range, give the date back unchanged. Day 31
    // passes for any month and counts on into the next: April 31 plus 1 is May 2.
    if (days <= 0 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31)
        return date;
    return civilFromDays(daysFromCivil(date.year, date.month, date.day) + days);
}

void MarkDueRows(HWND container)
{
    const CDATE day = today();
    std::vector<PRECORDCORE> changed;
    for (auto* r = static_cast<PRECORDCORE>(
             PVOIDFROMMR(WinSendMsg(container, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(container, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)))))
        if (markDue(rowOf(r), day))
            changed.push_back(r);
    // In pieces of what one message counts.
    for (size_t at = 0; at < changed.size(); at += 0x7FFF) {
        // 40000 changed rows go out as 32767 and 7233. With none the loop sends nothing, which
        // matters because a count of 0 tells the container to redraw all records.
        const size_t n = std::min<size_t>(0x7FFF, changed.size() - at);
        WinSendMsg(container, CM_INVALIDATERECORD, MPFROMP(changed.data() + at), MPFROMSHORT(static_cast<USHORT>(n)));
    }
}

MRESULT TodoListWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    return ListViewProc(kKind, hwnd, msg, mp1, mp2);
}
