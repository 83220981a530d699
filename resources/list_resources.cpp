/*
 * Builds the menu bar and the accelerator table of the address book, the to-do list and the
 * two-column list, and registers both under the number of the kind. Each builder starts from the
 * shared parts, rowItems and fileItems for the menus and rowKeys for the keys, and adds what its
 * kind alone has. A RowCommands record carries the kind's command ids into the shared parts. Menu
 * texts and keys are separate tables that have to agree: the key named in an item's text does
 * nothing without its entry in the accelerators.
 */
#include "resources/list_resources.h"

#include "lists/address_book.h"
#include "lists/list_exchange.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"
#include "platform/pmres.h"
#include "spelling/spelling.h"

namespace {

// Copied into the menus wherever a line is wanted; all separators have the id 0, so none can be
// addressed by id. It holds a vector and may be built only as the program starts, so the builders
// should not be called from another file's static initializer.
const MENUITEMDEF kSeparator{0, "", MIS_SEPARATOR, 0, {}};

// In the text ~ marks the letter that chooses the item in the open menu, and what follows the tab
// is the key shown at the right. That part is only shown: a new key must also be put in the kind's
// accelerators.
MENUITEMDEF item(USHORT id, const char* text)
{
    return {id, text, MIS_TEXT, 0, {}};
}

MENUITEMDEF submenu(USHORT id, const char* text, std::vector<MENUITEMDEF> items)
{
    return {id, text, MIS_TEXT | MIS_SUBMENU, 0, std::move(items)};
}

// Print and Print preview of a File menu, after Save; file is the kind's range.
std::vector<MENUITEMDEF> fileItems(USHORT file, std::vector<MENUITEMDEF> rest)
{
    // The ids are the File menu's own id plus an offset common to the three kinds, so each kind
    // must keep these commands at the same distance from its File id.
    std::vector<MENUITEMDEF> items{item(static_cast<USHORT>(file + TABLE_OFFSET_SAVE), "~Save..."), kSeparator,
                                   item(static_cast<USHORT>(file + TABLE_OFFSET_PRINT), "~Print..."),
                                   item(static_cast<USHORT>(file + TABLE_OFFSET_PRINT_PREVIEW), "Print pre~view..."),
                                   kSeparator};
    // The kind's own items follow the second separator, so rest should not begin with one.
    items.insert(items.end(), rest.begin(), rest.end());
    return items;
}

// The commands every table view has, each kind at its own ids.
struct RowCommands {
    // The records below are filled by position, and all the fields have the same type, so two ids
    // swapped there would compile and give the wrong command.
    USHORT undo, redo, cut, copy, paste, add, del;
};

// Undo and Redo, the row clipboard keys and Add and Delete. Ctrl+X, Ctrl+C and Ctrl+V
// work beside the menu's keys for those used to them; a cell being typed in keeps them.
std::vector<ACCEL> rowKeys(const RowCommands& c)
{
    // Cut, copy and paste have two entries each, both leading to the same command. A kind that
    // adds keys must keep off Ctrl with z, y, x, c, v, a and d; here Ctrl+A adds a row and does
    // not select all.
    return {
        {AF_CHAR | AF_CONTROL, 'z', c.undo}, {AF_CHAR | AF_CONTROL, 'y', c.redo},
        {AF_VIRTUALKEY | AF_SHIFT, VK_DELETE, c.cut}, {AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, c.copy},
        {AF_VIRTUALKEY | AF_SHIFT, VK_INSERT, c.paste}, {AF_CHAR | AF_CONTROL, 'x', c.cut},
        {AF_CHAR | AF_CONTROL, 'c', c.copy}, {AF_CHAR | AF_CONTROL, 'v', c.paste},
        {AF_CHAR | AF_CONTROL, 'a', c.add}, {AF_CHAR | AF_CONTROL, 'd', c.del},
    };
}

// Ends an Edit menu with the Spelling submenu, the same in every view, at the kind's ids.
void addSpelling(std::vector<MENUITEMDEF>& edit, USHORT file)
{
    // The base serves both as the submenu's id and as the start from which SpellingMenuItems makes
    // its items, so the two cannot drift apart.
    const USHORT base = static_cast<USHORT>(file + TABLE_OFFSET_SPELLING);
    edit.insert(edit.end(), {kSeparator, submenu(base, "~Spelling", SpellingMenuItems(base))});
}

// The frame names the step in Undo's and Redo's texts as the menu opens.
std::vector<MENUITEMDEF> rowItems(const RowCommands& c)
{
    // Shows just the first of the two keys for cut, copy and paste: Shift+Delete, Ctrl+Insert and
    // Shift+Insert. The Ctrl+X, Ctrl+C and Ctrl+V of rowKeys work without being named.
    return {item(c.undo, "~Undo\tCtrl+Z"), item(c.redo, "~Redo\tCtrl+Y"), kSeparator,
            item(c.cut, "Cu~t\tShift+Delete"), item(c.copy, "~Copy\tCtrl+Insert"), item(c.paste, "~Paste\tShift+Insert"),
            kSeparator, item(c.add, "~Add\tCtrl+A"), item(c.del, "~Delete\tCtrl+D")};
}

const RowCommands kAddrRow{ADDR_CMD_UNDO, ADDR_CMD_REDO, ADDR_CMD_CUT, ADDR_CMD_COPY,
                           ADDR_CMD_PASTE, ADDR_CMD_ADD, ADDR_CMD_DELETE};
const RowCommands kTodoRow{TODO_CMD_UNDO, TODO_CMD_REDO, TODO_CMD_CUT, TODO_CMD_COPY,
                           TODO_CMD_PASTE, TODO_CMD_ADD, TODO_CMD_DELETE};
const RowCommands kListRow{LIST_CMD_UNDO, LIST_CMD_REDO, LIST_CMD_CUT, LIST_CMD_COPY,
                           LIST_CMD_PASTE, LIST_CMD_ADD, LIST_CMD_DELETE};

void addressBook()
{
    std::vector<MENUITEMDEF> edit =
        rowItems(kAddrRow);
    // Each of these four has its key in the accelerators added further down; change the text and
    // the entry together.
    edit.insert(edit.end(), {kSeparator, item(ADDR_CMD_BEGIN_EDIT, "~Begin edit\tCtrl+B"),
                             item(ADDR_CMD_NEXT_EDIT, "~Next edit\tCtrl+N"),
                             item(ADDR_CMD_PREVIOUS_EDIT, "P~revious edit\tCtrl+P"),
                             item(ADDR_CMD_END_EDIT, "~End edit\tCtrl+E")});
    // Comes after the kind's own items because it ends the menu, and before edit is moved into the
    // resource, after which nothing added to it would be seen.
    addSpelling(edit, ADDR_CMD_FILE);
    PmAddMenuResource(KIND_ADDRESS_BOOK, {
                                             submenu(ADDR_CMD_FILE, "~File",
                                                     fileItems(ADDR_CMD_FILE, {
                                                      item(ADDR_CMD_EXPORT_VCARD, "Export vCard..."),
                                                      item(ADDR_CMD_IMPORT_VCARD, "Import vCard..."),
                                                      item(ADDR_CMD_EXPORT_CSV, "Export CSV..."),
                                                      item(ADDR_CMD_IMPORT_CSV, "Import CSV..."), kSeparator,
                                                      item(ADDR_CMD_SYNC_LINK, "Sync with server..."),
                                                      item(ADDR_CMD_SYNC_NOW, "Sync now\tF5"), kSeparator,
                                                      item(ADDR_CMD_SORT, "Sort\tCtrl+S"), kSeparator,
                                                      item(ADDR_CMD_FONT, "Font")})),
                                             submenu(ADDR_CMD_EDIT, "~Edit", std::move(edit)),
                                         });
    // Starts as a fresh copy of the shared keys for this kind's ids, so the additions below do not
    // reach the other kinds.
    std::vector<ACCEL> keys = rowKeys(kAddrRow);
    // The function keys are numbered in a row, so VK_F1 + 4 is F5, the key that the Sync now item
    // shows. It is a virtual key without AF_CONTROL, while the others are characters with it.
    keys.insert(keys.end(), {{AF_CHAR | AF_CONTROL, 's', ADDR_CMD_SORT},
                             {AF_CHAR | AF_CONTROL, 'b', ADDR_CMD_BEGIN_EDIT},
                             {AF_CHAR | AF_CONTROL, 'n', ADDR_CMD_NEXT_EDIT},
                             {AF_CHAR | AF_CONTROL, 'p', ADDR_CMD_PREVIOUS_EDIT},
                             {AF_CHAR | AF_CONTROL, 'e', ADDR_CMD_END_EDIT},
                             {AF_VIRTUALKEY, static_cast<USHORT>(VK_F1 + 4), ADDR_CMD_SYNC_NOW}});
    PmAddAccelResource(KIND_ADDRESS_BOOK, std::move(keys));
}

void todoList()
{
    std::vector<MENUITEMDEF> edit =
        rowItems(kTodoRow);
    // The marked letters avoid those that rowItems uses: Task is marked at k because t is Cut's,
    // and Completion date at m because c is Copy's. The three dates and the reminder item have no
    // key.
    edit.insert(edit.end(), {kSeparator, item(TODO_CMD_TASK, "Tas~k\tCtrl+T"), item(TODO_CMD_ENTRY_DATE, "~Entry date"),
                             item(TODO_CMD_TARGET_DATE, "Tar~get date"),
                             item(TODO_CMD_DONE_DATE, "Co~mpletion date"), kSeparator,
                             item(TODO_CMD_REMIND, "Remind me of due tasks")});
    addSpelling(edit, TODO_CMD_FILE);
    // The three sorts are separate commands, one for each date column, and have no keys.
    PmAddMenuResource(KIND_TODO_LIST, {
                                          submenu(TODO_CMD_FILE, "~File",
                                                  fileItems(TODO_CMD_FILE, {
                                                   item(TODO_CMD_EXPORT_ICALENDAR, "Export iCalendar..."),
                                                   item(TODO_CMD_IMPORT_ICALENDAR, "Import iCalendar..."),
                                                   item(TODO_CMD_EXPORT_CSV, "Export CSV..."),
                                                   item(TODO_CMD_IMPORT_CSV, "Import CSV..."), kSeparator,
                                                   item(TODO_CMD_SYNC_LINK, "Sync with server..."),
                                                   item(TODO_CMD_SYNC_NOW, "Sync now\tF5"), kSeparator,
                                                   item(TODO_CMD_SORT_ENTRY, "Sort by entry date"),
                                                   item(TODO_CMD_SORT_TARGET, "Sort by target date"),
                                                   item(TODO_CMD_SORT_DONE, "Sort by completion date"), kSeparator,
                                                   item(TODO_CMD_FONT, "Font")})),
                                          submenu(TODO_CMD_EDIT, "~Edit", std::move(edit)),
                                      });
    std::vector<ACCEL> keys = rowKeys(kTodoRow);
    // Ctrl+T means Task here and Column titles in the two-column list. They do not clash, since
    // each kind registers its own table.
    keys.push_back({AF_CHAR | AF_CONTROL, 't', TODO_CMD_TASK});
    // F5, as a refresh: Ctrl+S is the address book's Sort, and an F key reaches the view
    // while a cell is being typed in (the edit is committed first).
    keys.push_back({AF_VIRTUALKEY, static_cast<USHORT>(VK_F1 + 4), TODO_CMD_SYNC_NOW});
    PmAddAccelResource(KIND_TODO_LIST, std::move(keys));
}

void twoColumnList()
{
    std::vector<MENUITEMDEF> edit =
        rowItems(kListRow);
    // The digits are both the marked letters and, with Ctrl, the keys of the two columns.
    edit.insert(edit.end(), {kSeparator, item(LIST_CMD_COLUMN_1, "Column ~1\tCtrl+1"),
                             item(LIST_CMD_COLUMN_2, "Column ~2\tCtrl+2"), item(LIST_CMD_END_EDIT, "~End edit\tCtrl+E"),
                             item(LIST_CMD_COLUMN_TITLES, "Column ~titles\tCtrl+T")});
    addSpelling(edit, LIST_CMD_FILE);
    // This kind has no sync commands in its File menu, so its keys have no F5 either.
    PmAddMenuResource(KIND_LIST, {
                                     submenu(LIST_CMD_FILE, "~File",
                                             fileItems(LIST_CMD_FILE, {
                                              item(LIST_CMD_EXPORT_CSV, "Export CSV..."),
                                              item(LIST_CMD_IMPORT_CSV, "Import CSV..."), kSeparator,
                                              item(LIST_CMD_SORT_1, "Sort by column 1"),
                                              item(LIST_CMD_SORT_2, "Sort by column 2"), kSeparator,
                                              item(LIST_CMD_FONT, "Font")})),
                                     submenu(LIST_CMD_EDIT, "~Edit", std::move(edit)),
                                 });
    std::vector<ACCEL> keys = rowKeys(kListRow);
    // '1' and '2' are character keys like the letters, matched with Ctrl held down.
    keys.insert(keys.end(), {{AF_CHAR | AF_CONTROL, '1', LIST_CMD_COLUMN_1},
                             {AF_CHAR | AF_CONTROL, '2', LIST_CMD_COLUMN_2},
                             {AF_CHAR | AF_CONTROL, 'e', LIST_CMD_END_EDIT},
                             {AF_CHAR | AF_CONTROL, 't', LIST_CMD_COLUMN_TITLES}});
    PmAddAccelResource(KIND_LIST, std::move(keys));
}

}  // namespace

void RegisterListResources()
{
    // The three calls do not depend on each other. A new kind of table needs a RowCommands record,
    // a builder like these and a call here.
    addressBook();
    todoList();
    twoColumnList();
}
