// The table views as a person uses them: adding, deleting, cutting, copying and pasting
// rows, typing cells through each kind's edit commands, sorting, the done mark, the Edit
// Date dialog, the menus and the close question.
#include "tests/lists/list_fixture.h"

#include <QScrollBar>

#include "platform/container/container_widget.h"
#include "platform/help/help_hooks.h"
#include "platform/pmhelp.h"
#include "platform/pmwin.h"

namespace {

using namespace listtest;

// The three casts below turn the container's generic record pointer into the row type of one kind.
// Nothing checks the kind, so the caller must pass rows from a table of the matching kind;
// otherwise the fields read are those of another layout.
AddressRecord* addr(PRECORDCORE r)
{
    return reinterpret_cast<AddressRecord*>(r);
}
TodoRecord* todo(PRECORDCORE r)
{
    return reinterpret_cast<TodoRecord*>(r);
}
ListRecord* item(PRECORDCORE r)
{
    return reinterpret_cast<ListRecord*>(r);
}

// Joins the address book's names in display order, so one string comparison checks the order, the
// number and the names of the rows. The bar follows each name, which keeps an empty name visible:
// rows "", "A" give "|A|".
std::string names(HWND cnr)
{
    std::string out;
    for (PRECORDCORE r : rows(cnr))
        out += std::string(addr(r)->nameText) + "|";
    return out;
}

// Builds the stored content of three address rows that differ in name and in date: 1, 2 and 3
// January 1990. The old dates let a test tell a kept date from one stamped by the clock it sets.
std::string threeNames(const char* a, const char* b, const char* c)
{
    return addressRow({a, "", "", "", "", ""}, date(1, 1, 1990)) + addressRow({b, "", "", "", "", ""}, date(2, 1, 1990)) +
           addressRow({c, "", "", "", "", ""}, date(3, 1, 1990));
}

// Reads the state the menu holds now. The menu belongs to the frame, the parent of the view
// window, and TRUE makes the query look into submenus as well. States that follow the selection or
// the clipboard are only current after WM_INITMENU, so a test sends that first.
bool disabled(HWND view, USHORT id)
{
    HWND menu = WinWindowFromID(WinQueryWindow(view, QW_PARENT), FID_MENU);
    return LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED))) != 0;
}

// Returns an item's text as the menu stores it, with the "~" before the mnemonic letter and the
// tab before the key name. The buffer size goes along with the id, so a text longer than 127
// characters would come back cut.
std::string menuText(HWND view, USHORT id)
{
    HWND menu = WinWindowFromID(WinQueryWindow(view, QW_PARENT), FID_MENU);
    char text[128] = {};
    WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
    return text;
}

// ---- Add, Delete, clipboard ----

struct AddCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char* name;
    int selected;  // -1: none
    // The names after adding, in the form names() gives.
    std::string expected;
};

// One run for each AddCase; ListTest supplies the windows, the clock and the document that the
// test body uses.
class AddPlacement : public ListTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddPlacement, NewRowFollowsTheSelectedOneAndOpensForTyping)
{
    // The last argument is the number of rows in the content and has to agree with it.
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeNames("a", "b", "c"), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    if (GetParam().selected >= 0)
        select(cnr, rows(cnr)[GetParam().selected]);
    // Set before the key is pressed, because the new row's date is taken from this clock: the
    // check at the end expects 2026 and not the 1990 of the rows around it.
    setClock(20, 12, 2026);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'a');
    // The edit of the new row is opened by a posted message, so without this call viewEditing
    // would still be false and the typing below would have no cell to go to.
    pmtest::processEvents();
    EXPECT_TRUE(node->info->viewChanged);
    EXPECT_TRUE(theDocument.documentModified);
    EXPECT_TRUE(node->info->viewEditing) << "Begin edit was posted";
    typeAndCommit("new");
    EXPECT_EQ(names(cnr), GetParam().expected);
    PRECORDCORE added = SelectedRow(cnr);
    ASSERT_NE(added, nullptr);
    EXPECT_STREQ(addr(added)->nameText, "new");
    EXPECT_EQ(addr(added)->rowDate.year, 2026);
}

// With "a" selected the row goes in second place; with the last row selected, or with none, it
// goes to the end. "Last" and "None" therefore expect the same names by different routes.
INSTANTIATE_TEST_SUITE_P(Rows, AddPlacement,
                         ::testing::Values(AddCase{"First", 0, "a|new|b|c|"}, AddCase{"Last", 2, "a|b|c|new|"},
                                           AddCase{"None", -1, "a|b|c|new|"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, CopyPasteTwiceKeepsTheRowAndItsDate)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeNames("a", "b", "c"), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    // Text copied elsewhere stays on the clipboard beside the row.
    PVOID text = nullptr;
    // Six bytes hold "hello" and its terminating zero. The block is shared memory because
    // CFI_POINTER hands it to the clipboard, which owns it from then on, so the test does not free
    // it.
    DosAllocSharedMem(&text, nullptr, 6, PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE);
    std::memcpy(text, "hello", 6);
    WinOpenClipbrd(1);
    WinEmptyClipbrd(1);
    WinSetClipbrdData(1, text, CF_TEXT, CFI_POINTER);
    WinCloseClipbrd(1);

    select(cnr, rows(cnr)[0]);
    command(view, ADDR_CMD_COPY);
    // The first row takes 11 bytes: "a" and its zero, five empty strings of one zero each, then a
    // four-byte date. Copy must give just that row in the same form as the node's content.
    EXPECT_EQ(clipboardRow(KIND_ADDRESS_BOOK), threeNames("a", "b", "c").substr(0, 11));
    EXPECT_FALSE(node->info->viewChanged) << "Copy changes nothing";
    ULONG info = 0;
    // Copy must add its format without emptying the clipboard first, or the text set above would
    // be gone.
    EXPECT_TRUE(WinQueryClipbrdFmtInfo(1, CF_TEXT, &info));

    // A clock far from 1990 shows up a paste that stamps the row with today's date instead of
    // keeping its own.
    setClock(1, 1, 2030);
    select(cnr, rows(cnr)[1]);
    command(view, ADDR_CMD_PASTE);
    // After the first paste the rows are a, b, a, c, so index 3 is "c" and the second paste lands
    // at the end. That paste leaves the selection on "c", which is still index 3 when it is
    // checked.
    select(cnr, rows(cnr)[3]);
    command(view, ADDR_CMD_PASTE);
    EXPECT_EQ(names(cnr), "a|b|a|c|a|");
    EXPECT_EQ(addr(rows(cnr)[2])->rowDate.year, 1990) << "a pasted row keeps its date";
    EXPECT_EQ(SelectedRow(cnr), rows(cnr)[3]) << "the pasted row is not selected";
    EXPECT_TRUE(node->info->viewChanged);

    // Cut copies, then deletes.
    select(cnr, rows(cnr)[1]);
    command(view, ADDR_CMD_CUT);
    EXPECT_EQ(names(cnr), "a|a|c|a|");
    // The length is given because a string built from the literal alone would stop at the zero.
    // Two bytes are enough to show that the row cut was "b".
    EXPECT_EQ(clipboardRow(KIND_ADDRESS_BOOK).substr(0, 2), std::string("b\0", 2));
}

// Ctrl+X, Ctrl+C and Ctrl+V act on rows as the menu's keys do; a cell being typed keeps them.
TEST_F(ListTest, DesktopClipboardKeysActOnRows)
{
    // Rows a, b, c with "a" copied and pasted after "b" become a, b, a, c; cutting the second row
    // then leaves a, a, c. The second half opens a cell and presses the same keys, which must now
    // change neither the number of rows nor the edit state.
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeNames("a", "b", "c"), 3);
    open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'c');
    select(cnr, rows(cnr)[1]);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'v');
    pmtest::processEvents();
    EXPECT_EQ(names(cnr), "a|b|a|c|");
    select(cnr, rows(cnr)[1]);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'x');
    pmtest::processEvents();
    EXPECT_EQ(names(cnr), "a|a|c|");
    EXPECT_EQ(clipboardRow(KIND_ADDRESS_BOOK).substr(0, 2), std::string("b\0", 2));

    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'b');
    pmtest::processEvents();
    // An assertion and not an expectation: were no cell open, the next Ctrl+X would cut a row and
    // the checks after it would mean nothing.
    ASSERT_TRUE(node->info->viewEditing);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'x');
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'v');
    pmtest::processEvents();
    EXPECT_TRUE(node->info->viewEditing) << "the keys stayed in the cell";
    EXPECT_EQ(rows(cnr).size(), 3u);
    EXPECT_EQ(clipboardRow(KIND_ADDRESS_BOOK), "") << "the cell's text went to the clipboard, not a row";
}

TEST_F(ListTest, ForeignClipboardBlocksArePastedOnlyWhenWhole)
{
    NodeRecord* node = makeNode(KIND_TODO_LIST, "", 0);
    HWND view = open(node);
    // Keeps only the first 19 bytes, so the task text is cut off before its end. The paste must
    // refuse the block as a whole: no row, one alarm and no change mark.
    putClipboardRow(KIND_TODO_LIST, todoRow(date(1, 2, 2003), date(0, 0, 0), date(0, 0, 0), 1, "Call").substr(0, 19));
    command(view, TODO_CMD_PASTE);
    EXPECT_TRUE(rows(cnrOf(node)).empty());
    EXPECT_EQ(pmtest::alarmCount(), 1);
    EXPECT_FALSE(node->info->viewChanged);

    // The same row in full is accepted, which shows that the refusal above was due to the length
    // and not to the format or to the empty table.
    putClipboardRow(KIND_TODO_LIST, todoRow(date(1, 2, 2003), date(0, 0, 0), date(0, 0, 0), 1, "Call"));
    command(view, TODO_CMD_PASTE);
    ASSERT_EQ(rows(cnrOf(node)).size(), 1u);
    EXPECT_STREQ(todo(rows(cnrOf(node))[0])->checkText, "\xfb") << "the check mark comes from the done word";
}

TEST_F(ListTest, DeleteWithoutSelectionRemovesNothing)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeNames("a", "b", "c"), 3);
    HWND view = open(node);
    // Nothing has been selected since the view was opened. Both commands have to do nothing at
    // all, so the change mark must stay off too; the same deletion by key after a selection then
    // removes only "b".
    command(view, ADDR_CMD_DELETE);
    command(view, ADDR_CMD_COPY);
    EXPECT_EQ(names(cnrOf(node)), "a|b|c|");
    EXPECT_FALSE(node->info->viewChanged);
    select(cnrOf(node), rows(cnrOf(node))[1]);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'd');
    pmtest::processEvents();
    EXPECT_EQ(names(cnrOf(node)), "a|c|");
    EXPECT_TRUE(node->info->viewChanged);
}

// ---- Editing ----

TEST_F(ListTest, AddressEditCycleWalksTheTextCells)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeNames("a", "b", "c"), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[1]);
    setClock(20, 12, 2026);
    command(view, ADDR_CMD_BEGIN_EDIT);
    ASSERT_TRUE(node->info->viewEditing);
    // The column is compared by its field pointer, not by a number: editColumn points at the
    // container's own column description.
    EXPECT_EQ(node->info->editColumn, column(cnr, 0));
    // One text for each of the columns 0 to 5. Typing into a freshly opened cell replaces what was
    // there, and Ctrl+N commits it and opens the next, so the sixth Ctrl+N has only the Date
    // column left to go to.
    const char* typed[] = {"Bo", "030", "1234", "5", "Street", "friend"};
    for (const char* t : typed) {
        pmtest::typeText(t);
        pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
        pmtest::processEvents();
    }
    EXPECT_FALSE(node->info->viewEditing) << "Next edit from Notes ends the editing";
    EXPECT_EQ(node->info->editColumn, column(cnr, 6)) << "it rests on Date";
    // editColumn still points at Date here, so this shows that Next goes by viewEditing and not by
    // the column that is remembered.
    command(view, ADDR_CMD_NEXT_EDIT);
    EXPECT_FALSE(node->info->viewEditing) << "no edit open: Next does nothing";
    // The pointer is taken once and read again after later edits, which relies on a commit
    // changing the record in place and not replacing it.
    AddressRecord* r = addr(rows(cnr)[1]);
    EXPECT_STREQ(r->nameText, "Bo");
    EXPECT_STREQ(r->areaCodeText, "030");
    EXPECT_STREQ(r->phoneText, "1234");
    EXPECT_STREQ(r->extensionText, "5");
    EXPECT_STREQ(r->addressText, "Street");
    EXPECT_STREQ(r->notesText, "friend");
    EXPECT_EQ(r->rowDate.year, 2026) << "an edited row gets today's date";
    // Only the edited row is stamped; its neighbour keeps the year it was stored with.
    EXPECT_EQ(addr(rows(cnr)[0])->rowDate.year, 1990);

    // Begin edit during an edit commits it and starts again at Name; Previous from Name ends it.
    command(view, ADDR_CMD_BEGIN_EDIT);
    // Moves to Area Code, so the "x" is typed into column 1. Begin edit must then store it there
    // before it reopens column 0.
    command(view, ADDR_CMD_NEXT_EDIT);
    pmtest::typeText("x");
    command(view, ADDR_CMD_BEGIN_EDIT);
    EXPECT_STREQ(r->areaCodeText, "x");
    EXPECT_EQ(node->info->editColumn, column(cnr, 0));
    command(view, ADDR_CMD_PREVIOUS_EDIT);
    EXPECT_FALSE(node->info->viewEditing);
    // Leaving backwards past Name clears the column, unlike leaving forwards past Notes, which
    // rests on Date.
    EXPECT_EQ(node->info->editColumn, nullptr);
}

// Tab commits a cell and opens the next text cell of the row; past the last one the edit
// ends. Each kind's row is typed from its first cell with Tabs only.
struct TabWalkCase {
    const char* name;
    ULONG kind;
    // Must hold exactly one row, as the test passes 1 for the row count and selects index 0.
    std::string content;  // one row (after the list's headings)
    USHORT open;          // opens the first cell
    // There must be as many texts as the kind has text cells. With one too few, the edit would
    // still be open after the loop; with one too many, the assertion in the loop stops the test.
    std::vector<const char*> typed;  // into each cell in turn, each followed by Tab
    // The node's whole content after storing, with the row's date set to the 3 March 2003 of the
    // test's clock.
    std::string stored;
};

// GoogleTest finds this function by the argument's type and uses it to describe a case. Without it
// the structure would be printed as raw bytes.
void PrintTo(const TabWalkCase& c, std::ostream* os)
{
    *os << c.name;
}

// The same walk for the three kinds of table, so each kind's own rule for the next text cell is
// exercised by one test body.
class TabWalk : public ListTest, public ::testing::WithParamInterface<TabWalkCase> {};

TEST_P(TabWalk, TypesEveryCellOfTheRowAndEndsAfterTheLast)
{
    const TabWalkCase& c = GetParam();
    NodeRecord* node = makeNode(c.kind, c.content, 1);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    setClock(3, 3, 2003);
    command(view, c.open);
    for (const char* t : c.typed) {
        // Checked before each text, so a failure names the cell that did not open.
        ASSERT_TRUE(node->info->viewEditing) << "before " << t;
        pmtest::typeText(t);
        pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    }
    EXPECT_FALSE(node->info->viewEditing) << "Tab on the last cell ends the edit";
    // The commits reach only the view's rows. The node's content is rebuilt by storing, so it has
    // to come before the comparison.
    store(view);
    EXPECT_EQ(contentOf(node), c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TabWalk,
    ::testing::Values(
        TabWalkCase{"AddressBook", KIND_ADDRESS_BOOK, addressRow({"a", "b", "c", "d", "e", "f"}, date(1, 1, 1990)),
                    ADDR_CMD_BEGIN_EDIT, {"Bo", "030", "1234", "5", "Street 1", "friend"},
                    addressRow({"Bo", "030", "1234", "5", "Street 1", "friend"}, date(3, 3, 2003))},
        TabWalkCase{"ToDo", KIND_TODO_LIST, todoRow(date(1, 1, 2001), date(0, 0, 0), date(0, 0, 0), 0, "Milk"),
                    TODO_CMD_TASK, {"Bread"}, todoRow(date(3, 3, 2003), date(0, 0, 0), date(0, 0, 0), 0, "Bread")},
        TabWalkCase{"List", KIND_LIST, str("A") + str("B") + listRow("x", "y", date(1, 1, 2001)), LIST_CMD_COLUMN_1,
                    {"one", "two"}, str("A") + str("B") + listRow("one", "two", date(3, 3, 2003))}),
    [](const ::testing::TestParamInfo<TabWalkCase>& info) { return std::string(info.param.name); });

// Both ways of moving share one position: Tab twice and back once leads from column 0 to column 1,
// and Next edit then opens column 2. Two steps back from there reach Name, and a third ends the
// edit.
TEST_F(ListTest, ShiftTabGoesBackAndNextEditGoesOnFromTheCellTabReached)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, kAnnRow(), 1);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    command(view, ADDR_CMD_BEGIN_EDIT);
    pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_BACKTAB);  // as X11 gives Shift+Tab
    EXPECT_EQ(node->info->editColumn, column(cnr, 1));
    pmtest::typeText("09");
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    EXPECT_EQ(node->info->editColumn, column(cnr, 2)) << "Next edit from Area Code";
    pmtest::typeText("77");
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_TAB);  // Shift with the plain Tab key
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_TAB);
    pmtest::typeText("Anna");
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_BACKTAB);
    EXPECT_FALSE(node->info->viewEditing) << "Shift+Tab on the first cell ends the edit";
    AddressRecord* r = addr(rows(cnr)[0]);
    EXPECT_STREQ(r->nameText, "Anna");
    EXPECT_STREQ(r->areaCodeText, "09");
    EXPECT_STREQ(r->phoneText, "77");

    // In the list, and on the headings the person may write.
    NodeRecord* list = makeNode(KIND_LIST, str("A") + str("B") + listRow("x", "y", date(1, 1, 2001)), 1);
    HWND listView = open(list);
    HWND listCnr = cnrOf(list);
    select(listCnr, rows(listCnr)[0]);
    command(listView, LIST_CMD_COLUMN_2);
    pmtest::typeText("two");
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_BACKTAB);
    pmtest::typeText("one");
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_BACKTAB);
    EXPECT_FALSE(list->info->viewEditing);
    // The record pointer stays null from the zero initialisation, and that makes the container
    // open the heading of the given column instead of a row's cell.
    CNREDITDATA ed{};
    ed.cb = sizeof ed;
    ed.hwndCnr = listCnr;
    ed.pFieldInfo = column(listCnr, 0);
    ed.id = CID_LEFTDVWND;
    ASSERT_TRUE(WinSendMsg(listCnr, CM_OPENEDIT, MPFROMP(&ed), nullptr));
    pmtest::typeText("Wine");
    // Tab commits the first heading and opens the second. From there it finds only the Date
    // heading, so the second Tab ends the edit.
    pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    pmtest::typeText("Cheese");
    pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    EXPECT_FALSE(list->info->viewEditing) << "the Date heading is not written";
    store(listView);
    // This test sets no clock of its own, so the edited row carries the fixture's date, 15 March
    // 1993, in place of the 1 January 2001 it was made with.
    EXPECT_EQ(contentOf(list), str("Wine") + str("Cheese") + listRow("one", "two", date(15, 3, 1993)));
}

// An input method's events that carry no text leave the cell as it was.
TEST_F(ListTest, InputMethodEventsWithoutTextChangeNoCell)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, kAnnRow(), 1);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    command(view, ADDR_CMD_BEGIN_EDIT);
    // The first argument is text still being composed, the second is text to insert. Here both are
    // empty; further down "ka" is composed and then withdrawn, which must leave neither text nor a
    // change mark behind.
    pmtest::inputMethod("", "");
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    pmtest::inputMethod("ka", "");
    pmtest::inputMethod("", "");
    pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);
    EXPECT_FALSE(node->info->viewEditing);
    EXPECT_FALSE(node->info->viewChanged);
    EXPECT_FALSE(theDocument.documentModified);

    command(view, ADDR_CMD_BEGIN_EDIT);
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    // The counterpart: two bytes of UTF-8 that make one letter are inserted, and the same closing
    // key now marks the view as changed.
    pmtest::inputMethod("", "\xc3\xa9");
    pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);
    EXPECT_TRUE(node->info->viewChanged);
}

TEST_F(ListTest, SaveDuringAnEditStoresTheTypedText)
{
    NodeRecord* node = makeNode(KIND_LIST, str("A") + str("B") + listRow("x", "y", date(1, 1, 2001)), 1);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    setClock(2, 2, 2002);
    // Opens the second column directly. The save that follows arrives while the cell is still
    // open, so it has to commit the cell before it writes the rows; otherwise "y" would be stored.
    command(view, LIST_CMD_COLUMN_2);
    pmtest::typeText("typed");
    command(view, LIST_CMD_SAVE);
    EXPECT_EQ(contentOf(node), str("A") + str("B") + listRow("x", "typed", date(2, 2, 2002)));
    EXPECT_FALSE(node->info->viewEditing);

    // Column 1 while column 2 is open ends that edit and opens column 1.
    command(view, LIST_CMD_COLUMN_2);
    command(view, LIST_CMD_COLUMN_1);
    EXPECT_TRUE(node->info->viewEditing);
    typeAndCommit("one");
    EXPECT_STREQ(item(rows(cnr)[0])->column1Text, "one");
}

TEST_F(ListTest, HeadingsAreKeptInTheListAndRefusedInTheAddressBook)
{
    NodeRecord* list = makeNode(KIND_LIST, str("A") + str("B") + listRow("x", "y", date(1, 1, 2001)), 1);
    HWND listView = open(list);
    CNREDITDATA ed{};
    ed.cb = sizeof ed;
    ed.hwndCnr = cnrOf(list);
    ed.pFieldInfo = column(cnrOf(list), 0);
    ed.id = CID_LEFTDVWND;
    // A date that must not turn up in the result: editing a heading stamps no row, so the row
    // keeps 1 January 2001.
    setClock(5, 5, 2005);
    ASSERT_TRUE(WinSendMsg(cnrOf(list), CM_OPENEDIT, MPFROMP(&ed), nullptr));
    typeAndCommit("Wine");
    EXPECT_TRUE(list->info->viewChanged);
    store(listView);
    EXPECT_EQ(contentOf(list), str("Wine") + str("B") + listRow("x", "y", date(1, 1, 2001)))
        << "the row's date stays";

    // The edit data is used again with only the container and the column replaced. The address
    // book does let the heading's edit open; the refusal comes when the text is committed, so the
    // title still reads "Name" and nothing is marked as changed.
    NodeRecord* book = makeNode(KIND_ADDRESS_BOOK, kAnnRow(), 1);
    open(book);
    ed.hwndCnr = cnrOf(book);
    ed.pFieldInfo = column(cnrOf(book), 0);
    ASSERT_TRUE(WinSendMsg(cnrOf(book), CM_OPENEDIT, MPFROMP(&ed), nullptr));
    typeAndCommit("Person");
    EXPECT_STREQ(static_cast<const char*>(column(cnrOf(book), 0)->pTitleData), "Name");
    EXPECT_FALSE(book->info->viewChanged);
}

// Column titles opens the first heading from the keyboard; Tab keeps it and goes on to the
// second, Shift+Tab back; the date's heading, which cannot be edited, is never reached.
TEST_F(ListTest, ColumnTitlesTypesTheHeadingsFromTheKeyboard)
{
    NodeRecord* list = makeNode(KIND_LIST, str("A") + str("B") + listRow("x", "y", date(1, 1, 2001)), 1);
    HWND listView = open(list);
    HWND cnr = cnrOf(list);
    // Reads the title from the column each time it is called, so it shows what has been committed
    // so far and not the text of an open edit.
    auto title = [&](int c) { return std::string(static_cast<const char*>(column(cnr, c)->pTitleData)); };
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 't');
    ASSERT_TRUE(list->info->viewEditing);
    pmtest::typeText("Wine");
    pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    EXPECT_EQ(title(0), "Wine");
    ASSERT_TRUE(list->info->viewEditing) << "the second heading is open";
    pmtest::typeText("Year");
    pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    EXPECT_EQ(title(1), "Year");
    EXPECT_FALSE(list->info->viewEditing) << "Date's heading is not for typing";
    EXPECT_EQ(title(2), "Date");

    command(listView, LIST_CMD_COLUMN_TITLES);
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_BACKTAB);
    EXPECT_FALSE(list->info->viewEditing) << "nothing before the first";
    // From the first heading Tab goes on to the second, where "Vintage" is typed. Shift+Tab
    // commits that and returns to the first, so the Escape after "Red" drops only "Red".
    command(listView, LIST_CMD_COLUMN_TITLES);
    pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
    pmtest::typeText("Vintage");
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_BACKTAB);
    pmtest::typeText("Red");
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    pmtest::processEvents();
    EXPECT_FALSE(list->info->viewEditing);
    EXPECT_EQ(title(0), "Wine") << "Escape leaves the heading as it was";
    EXPECT_EQ(title(1), "Vintage");
    store(listView);
    EXPECT_EQ(contentOf(list), str("Wine") + str("Vintage") + listRow("x", "y", date(1, 1, 2001)));
}

TEST_F(ListTest, TaskCommandTogglesTheEditAndEnterTogglesDone)
{
    NodeRecord* node = makeNode(KIND_TODO_LIST, todoRow(date(1, 1, 2001), date(0, 0, 0), date(0, 0, 0), 0, "Milk"), 1);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    setClock(8, 8, 2008);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 't');
    pmtest::processEvents();
    ASSERT_TRUE(node->info->viewEditing);
    pmtest::typeText("Bread");
    // The same key closes the cell it opened and commits the text; the entry date then comes from
    // the clock set above.
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 't');
    pmtest::processEvents();
    EXPECT_FALSE(node->info->viewEditing);
    TodoRecord* t = todo(rows(cnr)[0]);
    EXPECT_STREQ(t->taskText, "Bread");
    EXPECT_EQ(t->entryDate.year, 2008) << "editing the task stamps the entry date";

    // Clears the change mark left by the edit, so that the mark checked below can only come from
    // Enter.
    store(view);
    EXPECT_FALSE(node->info->viewChanged);
    pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);
    pmtest::processEvents();
    // The number and the text shown are two fields that must change together: 1 goes with the mark
    // and 0 with a single blank.
    EXPECT_EQ(t->done, 1u);
    EXPECT_STREQ(t->checkText, "\xfb");
    EXPECT_TRUE(node->info->viewChanged);
    pmtest::pressKey(AF_VIRTUALKEY, VK_ENTER);
    pmtest::processEvents();
    EXPECT_EQ(t->done, 0u);
    EXPECT_STREQ(t->checkText, " ");
    // Space as Enter; in the cell being typed it is a space.
    pmtest::pressKey(AF_VIRTUALKEY, VK_SPACE);
    pmtest::processEvents();
    EXPECT_EQ(t->done, 1u);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 't');
    pmtest::processEvents();
    // Puts the caret behind "Bread", so the space and the "x" are appended to the task. The done
    // word has to stay 1, as the space bar would have turned it to 0 had it reached the table.
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    pmtest::pressKey(AF_VIRTUALKEY, VK_SPACE);
    pmtest::typeText("x");
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 't');
    pmtest::processEvents();
    EXPECT_STREQ(t->taskText, "Bread x");
    EXPECT_EQ(t->done, 1u);
}

// ---- Sorting ----

TEST_F(ListTest, SortsAscendByBytesAndKeepEqualRowsInOrder)
{
    // The area code holds each row's original position, 1 to 6, so rows with equal names can be
    // told apart after sorting.
    std::string six;
    int day = 1;
    for (const char* n : {"b", "B", "Ab", "A", "", "B"}) {
        six += addressRow({n, std::to_string(day), "", "", "", ""}, date(day, 1, 1990));
        ++day;
    }
    NodeRecord* book = makeNode(KIND_ADDRESS_BOOK, six, 6);
    HWND bookView = open(book);
    command(bookView, ADDR_CMD_SORT);
    // By byte value the empty name comes first, a prefix comes before the longer name, and
    // capitals come before small letters. The two rows named "B" were second and sixth, so index 3
    // must be the one with area code 2.
    EXPECT_EQ(names(cnrOf(book)), "|A|Ab|B|B|b|");
    EXPECT_STREQ(addr(rows(cnrOf(book))[3])->areaCodeText, "2") << "equal names keep their order";
    store(bookView);
    const std::string sorted = contentOf(book);
    // The store before this cleared the change mark, so the mark seen next belongs to the second
    // sort alone.
    command(bookView, ADDR_CMD_SORT);
    EXPECT_TRUE(book->info->viewChanged) << "sorting a sorted table still marks it";
    store(bookView);
    EXPECT_EQ(contentOf(book), sorted) << "sorting twice changes nothing";

    NodeRecord* tasks = makeNode(KIND_TODO_LIST,
                                 todoRow(date(1, 1, 2000), date(0, 0, 0), date(5, 6, 2001), 0, "late") +
                                     todoRow(date(2, 1, 2000), date(0, 0, 0), date(0, 0, 0), 0, "none1") +
                                     todoRow(date(3, 1, 2000), date(0, 0, 0), date(4, 6, 2001), 0, "early") +
                                     todoRow(date(4, 1, 2000), date(0, 0, 0), date(0, 0, 0), 0, "none2") +
                                     todoRow(date(5, 1, 2000), date(0, 0, 0), date(4, 6, 2001), 0, "early2"),
                                 5);
    HWND tasksView = open(tasks);
    // A date not set counts as earlier than any other, so "none1" and "none2" lead. The two tasks
    // for 4 June 2001 keep their order and the one for 5 June is last.
    command(tasksView, TODO_CMD_SORT_TARGET);
    std::string order;
    for (PRECORDCORE r : rows(cnrOf(tasks)))
        order += std::string(todo(r)->taskText) + " ";
    EXPECT_EQ(order, "none1 none2 early early2 late ");

    NodeRecord* list = makeNode(KIND_LIST,
                                str("1") + str("2") + listRow("apple", "b", date(1, 1, 2001)) +
                                    listRow("Zed", "a", date(1, 1, 2001)) + listRow("Ze", "c", date(1, 1, 2001)),
                                3);
    HWND listView = open(list);
    command(listView, LIST_CMD_SORT_1);
    std::string firsts;
    for (PRECORDCORE r : rows(cnrOf(list)))
        firsts += std::string(item(r)->column1Text) + " ";
    // "Ze" is a prefix of "Zed", and a capital Z has a lower byte value than a small a, so "apple"
    // comes last.
    EXPECT_EQ(firsts, "Ze Zed apple ");
    command(listView, LIST_CMD_SORT_2);
    std::string seconds;
    for (PRECORDCORE r : rows(cnrOf(list)))
        seconds += std::string(item(r)->column2Text);
    EXPECT_EQ(seconds, "abc");
}

// ---- The Edit Date dialog ----

TEST(EditDate, DaysInMonthFollowTheGregorianCalendar)
{
    // The years cover each leap year rule: 1996 is divisible by 4, 1900 and 2100 are divisible by
    // 100 but not by 400, and 2000 is divisible by 400.
    struct Case {
        LONG month, year, days;
    } cases[] = {{2, 1996, 29}, {2, 2000, 29}, {2, 1900, 28}, {2, 1997, 28}, {2, 2100, 28},
                 {4, 2001, 30}, {11, 2001, 30}, {1, 2001, 31},  {12, 2001, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

// Adds access to the dialog's spin buttons. The helpers work only while the dialog exists, which
// means inside a dialogAnswer function.
class EditDateTest : public ListTest {
protected:
    LONG value(HWND dlg, ULONG id)
    {
        LONG v = 0;
        // A buffer length of 0 asks for the value as a number instead of text, and
        // SPBQ_DONOTUPDATE keeps the query from altering the field it reads.
        WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&v), MPFROM2SHORT(0, SPBQ_DONOTUPDATE));
        return v;
    }
    LONG dayLimit(HWND dlg)
    {
        LONG upper = 0, lower = 0;
        // The message writes both limits; only the upper one depends on the month and the year.
        WinSendDlgItemMsg(dlg, EDIT_DATE_DAY_ID, SPBM_QUERYLIMITS, MPFROMP(&upper), MPFROMP(&lower));
        return upper;
    }
    // A person changes one spin button: the value, and the change the control reports.
    void change(HWND dlg, ULONG id, LONG v)
    {
        // The notification is sent by hand as well, since it is what lets the dialog work out the
        // day's limit again after a new month or year.
        WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(v), nullptr);
        WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(id, SPBN_CHANGE), MPFROMHWND(WinWindowFromID(dlg, id)));
    }
};

TEST_F(EditDateTest, DayLimitFollowsMonthAndYearAndOkWritesTheDate)
{
    NodeRecord* node = makeNode(KIND_TODO_LIST, todoRow(date(1, 1, 2001), date(0, 0, 0), date(30, 4, 1900), 0, "x"), 1);
    HWND view = open(node);
    select(cnrOf(node), rows(cnrOf(node))[0]);
    std::vector<LONG> limits;
    std::string title;
    // Runs while command() is still inside the modal dialog and plays the person's part. What it
    // sees is kept in the captured variables, to be checked once the dialog is gone.
    dialogAnswer = [&](pmtest::ModalEvent& e) -> ULONG {
        HWND dlg = e.hwnd;
        title = e.title;
        limits.push_back(dayLimit(dlg));  // April
        EXPECT_EQ(value(dlg, EDIT_DATE_YEAR_ID), 1900);
        change(dlg, EDIT_DATE_DAY_ID, 30);
        change(dlg, EDIT_DATE_MONTH_ID, 2);
        // The dialog opened on 30 April 1900. February 1900 has 28 days, so both the limit and the
        // day shown drop to 28; the year 2000 then raises the limit to 29, but the day has to be
        // set to it explicitly.
        limits.push_back(dayLimit(dlg));  // February 1900
        EXPECT_EQ(value(dlg, EDIT_DATE_DAY_ID), 28) << "the day comes down to the month's end";
        change(dlg, EDIT_DATE_YEAR_ID, 2000);
        limits.push_back(dayLimit(dlg));  // February 2000
        change(dlg, EDIT_DATE_DAY_ID, 29);
        // This cancel must not end the dialog or lose its values: the OK sent right after it still
        // has to write 29 February 2000.
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));  // Escape
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(EDIT_DATE_CMD_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return 0;
    };
    command(view, TODO_CMD_TARGET_DATE);
    EXPECT_EQ(title, "Target Date");
    EXPECT_EQ(limits, (std::vector<LONG>{30, 28, 29}));
    TodoRecord* t = todo(rows(cnrOf(node))[0]);
    EXPECT_EQ(t->targetDate.day, 29);
    EXPECT_EQ(t->targetDate.month, 2);
    EXPECT_EQ(t->targetDate.year, 2000);
    EXPECT_TRUE(node->info->viewChanged);
}

TEST_F(EditDateTest, UnsetDateStartsTodayAndCancelChangesNothing)
{
    NodeRecord* node = makeNode(KIND_TODO_LIST, todoRow(date(1, 1, 2001), date(0, 0, 0), date(0, 0, 0), 0, "x"), 1);
    HWND view = open(node);
    select(cnrOf(node), rows(cnrOf(node))[0]);
    // The dialog takes its starting date from this clock because the stored date is all zeros, the
    // form of a date not set.
    setClock(20, 12, 2026);
    LONG year = 0, month = 0, day = 0;
    dialogAnswer = [&](pmtest::ModalEvent& e) -> ULONG {
        year = value(e.hwnd, EDIT_DATE_YEAR_ID);
        month = value(e.hwnd, EDIT_DATE_MONTH_ID);
        day = value(e.hwnd, EDIT_DATE_DAY_ID);
        WinSendMsg(e.hwnd, WM_COMMAND, MPFROMSHORT(EDIT_DATE_CMD_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return 0;
    };
    command(view, TODO_CMD_DONE_DATE);
    EXPECT_EQ(year, 2026);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 20);
    TodoRecord* t = todo(rows(cnrOf(node))[0]);
    // The year is still 0, so the date offered as a start was not written to the row.
    EXPECT_EQ(t->doneDate.year, 0);
    EXPECT_FALSE(node->info->viewChanged);
    EXPECT_FALSE(theDocument.documentModified);
}

// The day is typed with the keys into the field that holds February's 28th, say; the date
// the dialog opened on stays whole when only OK is pressed.
struct TypedDayCase {
    // Four bytes as they stand in a row: day, month, then the year with its low byte first. For
    // 1850 the last two are 58 and 7, and 58 + 7 * 256 = 1850.
    std::string stored;  // the target date before
    const char* typed;   // into the day field; null: nothing typed
    int day, month, year;  // written by OK
    // One when the typed day had to be brought down to the month's end, otherwise none.
    int alarms;
};

// Tells the cases apart in a failure message, since the suite gives them only numbers; the year is
// put together from its two bytes.
void PrintTo(const TypedDayCase& c, std::ostream* os)
{
    *os << "stored " << int(uint8_t(c.stored[0])) << "." << int(uint8_t(c.stored[1])) << "."
        << (uint8_t(c.stored[2]) | uint8_t(c.stored[3]) << 8) << ", typed " << (c.typed ? c.typed : "nothing");
}

class EditDateTyping : public EditDateTest, public ::testing::WithParamInterface<TypedDayCase> {};

TEST_P(EditDateTyping, OkWritesWhatTheFieldsShow)
{
    const TypedDayCase& c = GetParam();
    NodeRecord* node = makeNode(KIND_TODO_LIST, todoRow(date(1, 1, 2001), date(0, 0, 0), c.stored, 0, "x"), 1);
    HWND view = open(node);
    select(cnrOf(node), rows(cnrOf(node))[0]);
    // Alarms sounded while the view was being opened must not count towards this case.
    pmtest::resetAlarms();
    dialogAnswer = [&](pmtest::ModalEvent& e) -> ULONG {
        // Cases without a typed day press OK at once, so they show that merely opening the dialog
        // does not alter a date.
        if (c.typed) {
            // Into the day as a person gets there: Tab from the month, which selects the day.
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(e.hwnd, EDIT_DATE_MONTH_ID));
            pmtest::pressKey(AF_VIRTUALKEY, VK_TAB);
            pmtest::typeText(c.typed);
        }
        // The day field still has the focus, so OK itself has to take over the typed text and
        // limit it: "31" in February 2001 becomes 28, with one alarm.
        WinSendMsg(e.hwnd, WM_COMMAND, MPFROMSHORT(EDIT_DATE_CMD_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
        return 0;
    };
    command(view, TODO_CMD_TARGET_DATE);
    const CDATE& d = todo(rows(cnrOf(node))[0])->targetDate;
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.year, c.year);
    EXPECT_EQ(pmtest::alarmCount(), c.alarms);
}

// The instances are numbered 0 to 9 in the order given here. The first five type a day into a date
// within the limits; the others start from dates that the spin buttons cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Dates, EditDateTyping,
    ::testing::Values(TypedDayCase{date(10, 2, 2001), "31", 28, 2, 2001, 1},  // past the end: the last day
                      TypedDayCase{date(10, 2, 2000), "31", 29, 2, 2000, 1},
                      TypedDayCase{date(10, 4, 2001), "31", 30, 4, 2001, 1},
                      TypedDayCase{date(10, 1, 2001), "31", 31, 1, 2001, 0},
                      TypedDayCase{date(10, 2, 2001), "7", 7, 2, 2001, 0},
                      // Dates the limits do not hold are shown and written back as they were.
                      TypedDayCase{date(3, 5, 1850), nullptr, 3, 5, 1850, 0},
                      TypedDayCase{date(3, 5, 4321), nullptr, 3, 5, 4321, 0},
                      TypedDayCase{date(31, 2, 2001), nullptr, 31, 2, 2001, 0},
                      TypedDayCase{date(40, 13, 2001), nullptr, 40, 13, 2001, 0},
                      // A year the limits do not hold, with the day typed.
                      TypedDayCase{date(3, 5, 1850), "4", 4, 5, 1850, 0}));

// ---- Menus ----

struct MenuCase {
    const char* name;
    ULONG kind;
    // The first is the submenu whose opening refreshes the items, the second the Paste item, which
    // depends on the clipboard and not on the selection.
    USHORT editMenu, paste;
    // Items that need a selected row. Copy has to stay second, because the test sends the item at
    // index 1 to fill the clipboard.
    std::vector<USHORT> rowItems;
    // Items that need an open cell. When the list is empty the test opens none.
    std::vector<USHORT> editingItems;
    // Items that are enabled even with no row selected, no cell open and an empty clipboard.
    std::vector<USHORT> alwaysOn;
};

class EditMenu : public ListTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(EditMenu, FollowsTheSelectionTheEditAndTheClipboard)
{
    const MenuCase& m = GetParam();
    const std::string row = m.kind == KIND_ADDRESS_BOOK ? kAnnRow()
                            : m.kind == KIND_TODO_LIST ? todoRow(date(1, 1, 2001), date(0, 0, 0), date(0, 0, 0), 0, "x")
                                                       : str("A") + str("B") + listRow("x", "y", date(1, 1, 2001));
    NodeRecord* node = makeNode(m.kind, m.kind == KIND_LIST ? row : row, 1);
    HWND view = open(node);
    // Emptied first, as a row copied by an earlier test would enable Paste.
    WinOpenClipbrd(1);
    WinEmptyClipbrd(1);
    WinCloseClipbrd(1);
    // Stands for the person opening the Edit menu; the view sets the items' states in answer to
    // it.
    WinSendMsg(view, WM_INITMENU, MPFROMSHORT(m.editMenu), nullptr);
    for (USHORT id : m.rowItems)
        EXPECT_TRUE(disabled(view, id)) << id;
    for (USHORT id : m.editingItems)
        EXPECT_TRUE(disabled(view, id)) << id;
    EXPECT_TRUE(disabled(view, m.paste));
    for (USHORT id : m.alwaysOn)
        EXPECT_FALSE(disabled(view, id)) << id;

    select(cnrOf(node), rows(cnrOf(node))[0]);
    // Puts a row of this kind on the clipboard, the condition for Paste, and has to come before
    // the cell is opened.
    command(view, m.rowItems[1]);  // Copy
    if (!m.editingItems.empty())
        OpenCellEdit(cnrOf(node), rows(cnrOf(node))[0], column(cnrOf(node), 0), CID_LEFTDVWND);
    // The states are worked out only when the menu is about to open, so the message is needed
    // again after the selection, the copy and the edit.
    WinSendMsg(view, WM_INITMENU, MPFROMSHORT(m.editMenu), nullptr);
    for (USHORT id : m.rowItems)
        EXPECT_FALSE(disabled(view, id)) << id;
    for (USHORT id : m.editingItems)
        EXPECT_FALSE(disabled(view, id)) << id;
    EXPECT_FALSE(disabled(view, m.paste));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EditMenu,
    ::testing::Values(MenuCase{"Address", KIND_ADDRESS_BOOK, ADDR_CMD_EDIT, ADDR_CMD_PASTE,
                               {ADDR_CMD_CUT, ADDR_CMD_COPY, ADDR_CMD_DELETE, ADDR_CMD_BEGIN_EDIT},
                               {ADDR_CMD_NEXT_EDIT, ADDR_CMD_PREVIOUS_EDIT, ADDR_CMD_END_EDIT},
                               {ADDR_CMD_ADD}},
                      MenuCase{"Todo", KIND_TODO_LIST, TODO_CMD_EDIT, TODO_CMD_PASTE,
                               {TODO_CMD_CUT, TODO_CMD_COPY, TODO_CMD_DELETE, TODO_CMD_ENTRY_DATE,
                                TODO_CMD_TARGET_DATE, TODO_CMD_DONE_DATE, TODO_CMD_TASK},
                               {},
                               {TODO_CMD_ADD}},
                      MenuCase{"List", KIND_LIST, LIST_CMD_EDIT, LIST_CMD_PASTE,
                               {LIST_CMD_CUT, LIST_CMD_COPY, LIST_CMD_DELETE, LIST_CMD_COLUMN_1, LIST_CMD_COLUMN_2},
                               {},
                               {LIST_CMD_ADD, LIST_CMD_END_EDIT}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, PreviousEditNamesItsOwnKey)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, "", 0);
    HWND view = open(node);
    EXPECT_EQ(menuText(view, ADDR_CMD_PREVIOUS_EDIT), "P~revious edit\tCtrl+P");
}

TEST_F(ListTest, SelectingARowOutOfSightScrollsItIn)
{
    // Three hundred rows are more than the window shows, so the last one starts below the visible
    // part.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += addressRow({"n" + std::to_string(i), "", "", "", "", ""}, date(1, 1, 2000));
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, many, 300);
    open(node);
    HWND cnr = cnrOf(node);
    PRECORDCORE last = rows(cnr).back();
    WinSendMsg(cnr, CM_SETRECORDEMPHASIS, MPFROMP(last), MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    // Lets any scrolling that waits in the event queue take place before the scroll bar is read.
    pmtest::processEvents();
    pm::ContainerWidget* w = pm::ContainerWidget::find(cnr);
    EXPECT_GT(w->rightPane()->verticalScrollBar()->value(), 0);
}

// ---- Pop-up menu and help ----

TEST_F(ListTest, PopupMenuDeletesOnlyTheRowItWasOpenedOn)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, threeNames("a", "b", "c"), 3);
    HWND view = open(node);
    HWND cnr = cnrOf(node);
    select(cnr, rows(cnr)[0]);
    // Over no row: Delete is disabled, whatever is selected.
    WinSendMsg(view, WM_CONTROL, MPFROM2SHORT(LIST_CONTAINER_ID, CN_CONTEXTMENU), nullptr);
    // Row "a" is still selected, so a Delete that went by the selection would remove it. The names
    // after it show that the menu, opened over no row, does not.
    pmtest::choosePopupItem(ADDR_CMD_DELETE);
    EXPECT_EQ(names(cnr), "a|b|c|");
    // Over a row: that row is selected and goes.
    WinSendMsg(view, WM_CONTROL, MPFROM2SHORT(LIST_CONTAINER_ID, CN_CONTEXTMENU), MPFROMP(rows(cnr)[2]));
    EXPECT_EQ(SelectedRow(cnr), rows(cnr)[2]);
    // Here the choice itself must succeed, and the row that goes is "c", on which the menu was
    // opened, not the "a" selected before.
    EXPECT_TRUE(pmtest::choosePopupItem(ADDR_CMD_DELETE));
    EXPECT_EQ(names(cnr), "a|b|");
}

TEST_F(ListTest, F1ShowsTheHelpOfTheKind)
{
    HELPINIT hi{};
    hi.cb = sizeof hi;
    hi.idHelpTable = 7;
    // An array and not a literal, because the structure takes a pointer to characters that are not
    // constant.
    char library[] = PM_SOURCE_DIR "/resources/data/qvk.hlp";
    hi.pszHelpLibraryName = library;
    mainWindow.helpInstance = WinCreateHelpInstance(1, &hi);
    ASSERT_NE(mainWindow.helpInstance, NULLHANDLE);
    WinAssociateHelpInstance(mainWindow.helpInstance, mainFrame);
    // Each kind of table is paired with the number of the help panel that its view must show.
    const std::pair<ULONG, int> kinds[] = {{KIND_ADDRESS_BOOK, 274}, {KIND_TODO_LIST, 275}, {KIND_LIST, 276}};
    for (const auto& [kind, panel] : kinds) {
        NodeRecord* node = makeNode(kind, "", 0);
        HWND view = open(node);
        // Forgets the panel of the round before, so a key press that shows nothing cannot pass on
        // an old number.
        pmtest::resetLastHelpPanel();
        pmtest::pressHelpKey();
        pmtest::processEvents();
        EXPECT_EQ(pmtest::lastHelpPanel(), panel) << kind;
        // The view is closed before the next one opens, so the help key always meets one table
        // view. Nothing was changed, so no question comes up.
        WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
        pmtest::processEvents();
    }
    WinDestroyHelpInstance(mainWindow.helpInstance);
    // The handle is dead after the call above, and mainWindow outlives this block, so it must not
    // go on holding it.
    mainWindow.helpInstance = NULLHANDLE;
}

// ---- Closing ----

TEST_F(ListTest, ClosingAsksOnlyAfterAChange)
{
    NodeRecord* node = makeNode(KIND_ADDRESS_BOOK, kAnnRow(), 1);
    HWND view = open(node);
    // Answers the font dialog in the person's place. The nominal size is in tenths of a point, so
    // 120 gives the 12 that the node keeps.
    fontAnswer = [](FONTDLG& fd) -> ULONG {
        std::strcpy(fd.fAttrs.szFacename, "Courier");
        fd.sNominalPointSize = 120;
        return DID_OK;
    };
    command(view, ADDR_CMD_FONT);
    EXPECT_EQ(node->info->pointSize, 12);
    EXPECT_FALSE(node->info->viewChanged) << "a font is no change to the rows";
    WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
    pmtest::processEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(node->info->viewWindow, NULLHANDLE);
    EXPECT_FALSE(node->info->infoFlags & IF_VIEW_OPEN);

    // A change, then No: the node keeps what it had.
    view = open(node);
    select(cnrOf(node), rows(cnrOf(node))[0]);
    // Deletes the only row, so the view is empty while the node's content still has that row until
    // something stores it.
    command(view, ADDR_CMD_DELETE);
    answerBoxesWith(MBID_NO);
    WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
    pmtest::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This entry has been modified. Save changes ?");
    EXPECT_EQ(boxes[0].title, "PM Tessary");
    EXPECT_EQ(boxes[0].style, static_cast<ULONG>(MB_YESNO | MB_ICONQUESTION));
    // After No the content is the original row, and that is also what the next opening starts
    // from.
    EXPECT_EQ(contentOf(node), kAnnRow());

    // A change, then Yes: stored.
    view = open(node);
    select(cnrOf(node), rows(cnrOf(node))[0]);
    command(view, ADDR_CMD_DELETE);
    answerBoxesWith(MBID_YES);
    WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
    pmtest::processEvents();
    // Yes stores the empty table: both the size and the number of entries fall to 0.
    EXPECT_EQ(node->info->contentSize, 0u);
    EXPECT_EQ(node->info->entries, 0u);

    // Save, then close: nothing to ask.
    boxes.clear();
    view = open(node);
    // Add opens a cell in the new row, and Save has to end that edit and store the row. Closing
    // then finds nothing unsaved and asks nothing.
    command(view, ADDR_CMD_ADD);
    command(view, ADDR_CMD_SAVE);
    WinSendMsg(view, WM_CLOSE, nullptr, nullptr);
    pmtest::processEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(node->info->entries, 1u);
}

// The document's close question asks each open view whether it holds what is not stored.
TEST_F(ListTest, ViewSaysWhetherItHoldsUnstoredChanges)
{
    NodeRecord* node = makeNode(KIND_LIST, str("A") + str("B") + listRow("x", "y", date(1, 1, 2001)), 1);
    HWND view = open(node);
    // Asks the view by message and not by reading viewChanged, because text in a cell that is
    // still open counts as a change too.
    auto unstored = [&] { return LONGFROMMR(WinSendMsg(view, UM_QUERY_VIEW_CHANGED, nullptr, nullptr)) != 0; };
    EXPECT_FALSE(unstored());
    select(cnrOf(node), rows(cnrOf(node))[0]);
    command(view, LIST_CMD_COLUMN_1);
    pmtest::typeText("typing");
    EXPECT_TRUE(unstored()) << "a cell being typed in";
    command(view, LIST_CMD_END_EDIT);
    EXPECT_TRUE(unstored());
    store(view);
    // Storing makes the node and the view agree again, so the same question now gets the answer
    // no.
    EXPECT_FALSE(unstored());

    // The document's Save stores the view while a cell is being typed in: the typing goes with it.
    command(view, LIST_CMD_COLUMN_1);
    pmtest::typeText("again");
    store(view);
    EXPECT_FALSE(node->info->viewEditing);
    EXPECT_FALSE(unstored());
    // Each heading takes two bytes, its letter and a zero, so the first four bytes of the content
    // are "A" and "B".
    EXPECT_EQ(contentOf(node).substr(0, 4), str("A") + str("B")) << "the headings stay";
    EXPECT_NE(contentOf(node).find("again"), std::string::npos);
}

TEST_F(ListTest, DestroyedWithoutCloseTheNodeForgetsTheView)
{
    NodeRecord* node = makeNode(KIND_TODO_LIST, todoRow(date(1, 1, 2001), date(0, 0, 0), date(0, 0, 0), 0, "x"), 1);
    open(node);
    ASSERT_NE(node->info->dateEdit, nullptr);
    // The handle is copied first, because the next step clears the only field this test could read
    // it from.
    HWND frame = node->info->viewWindow;
    node->info->viewWindow = NULLHANDLE;  // as document storage does
    WinDestroyWindow(frame);
    pmtest::processEvents();
    // With viewWindow already cleared and no WM_CLOSE sent, the cleanup has to happen as the
    // window is destroyed. A handle, a date edit or an open flag left behind would refer to a view
    // that no longer exists.
    EXPECT_EQ(node->info->viewControl, NULLHANDLE);
    EXPECT_EQ(node->info->dateEdit, nullptr);
    EXPECT_FALSE(node->info->infoFlags & IF_VIEW_OPEN);
}

}  // namespace
