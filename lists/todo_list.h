// The to-do list view (class "PMTsyToDo"): per task an entry, a target and a completion
// date, a done mark and the task's text.
#pragma once

#include "lists/list_view.h"

struct TodoRecord {
    RECORDCORE core;
    CDATE entryDate;   // today when added and whenever its task is edited
    CDATE doneDate;
    CDATE targetDate;
    ULONG done;        // not zero: done
    PSZ checkText;     // two bytes: the check mark (251) or a space, then a zero
    PSZ taskText;
};

constexpr USHORT TODO_CMD_FILE = 700;
constexpr USHORT TODO_CMD_SAVE = TODO_CMD_FILE + TABLE_OFFSET_SAVE;
constexpr USHORT TODO_CMD_SORT_ENTRY = 703;
constexpr USHORT TODO_CMD_SORT_TARGET = 704;
constexpr USHORT TODO_CMD_SORT_DONE = 705;
constexpr USHORT TODO_CMD_FONT = 706;
constexpr USHORT TODO_CMD_EDIT = TODO_CMD_FILE + TABLE_OFFSET_EDIT;
constexpr USHORT TODO_CMD_CUT = TODO_CMD_FILE + TABLE_OFFSET_CUT;
constexpr USHORT TODO_CMD_COPY = TODO_CMD_FILE + TABLE_OFFSET_COPY;
constexpr USHORT TODO_CMD_PASTE = TODO_CMD_FILE + TABLE_OFFSET_PASTE;
constexpr USHORT TODO_CMD_ADD = TODO_CMD_FILE + TABLE_OFFSET_ADD;
constexpr USHORT TODO_CMD_DELETE = TODO_CMD_FILE + TABLE_OFFSET_DELETE;
constexpr USHORT TODO_CMD_ENTRY_DATE = 716;
constexpr USHORT TODO_CMD_TARGET_DATE = 717;
constexpr USHORT TODO_CMD_DONE_DATE = 718;
constexpr USHORT TODO_CMD_TASK = 719;
constexpr USHORT TODO_CMD_SYNC_LINK = 770;  // File menu: Sync with server...
constexpr USHORT TODO_CMD_SYNC_NOW = 771;
constexpr USHORT TODO_CMD_UNDO = TODO_CMD_FILE + TABLE_OFFSET_UNDO;
constexpr USHORT TODO_CMD_REDO = TODO_CMD_FILE + TABLE_OFFSET_REDO;
constexpr USHORT TODO_CMD_REMIND = 750;  // Edit menu: a check mark

// The byte of the done mark: the check mark of code page 437.
constexpr char TODO_CHECK_MARK = static_cast<char>(251);

inline constexpr PCSZ TODO_CLASS = "PMTsyToDo";
MRESULT TodoListWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Earliest first by the date the sort command names (storage: the command, a ULONG);
// dates not set come first.
SHORT CompareTodoDates(PRECORDCORE a, PRECORDCORE b, PVOID storage);

const ListKind& TodoListKind();

// Whether the desktop is to remind of a list's due tasks: the person's choice, kept outside
// the document by the reminders, which register it at start-up. Without it the Edit menu's
// item is disabled.
struct TodoReminderSetting {
    bool (*isOn)(NodeRecord* list) = nullptr;
    void (*turn)(NodeRecord* list, bool on) = nullptr;
};
void SetTodoReminderSetting(const TodoReminderSetting& setting);

// Whether a task is due: not done, with a target date set (year not 0) that is today or
// has passed. Dates compare as day, month and year numbers, so a date that does not exist
// still falls between its neighbours.
enum class TodoDue { No, Today, Overdue };
TodoDue TodoDueOn(const TodoRecord& task, const CDATE& today);
// Not done, a target date set and no later than days after today (0: today or overdue).
bool TodoDueWithin(const TodoRecord& task, const CDATE& today, int days);
// The date days after date (0 or more), by the calendar.
CDATE DateAfterDays(const CDATE& date, int days);

// Draws every row of an open to-do list's container as due (bold), overdue (bold, in the
// warning colour, with a mark) or neither, as of today; redraws the rows that change. For
// the turn of the day: every edit of a row marks it anew itself.
void MarkDueRows(HWND container);
