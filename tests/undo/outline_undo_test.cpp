// Undo and Redo in the outline, through the outline window's commands in a running program:
// each change, undone and redone, gives the document's saved bytes of before and after it.
#include <algorithm>
#include <cstring>
#include <functional>

#include "document/document.h"
#include "outline/outline_undo.h"
#include "platform/pmdos.h"
#include "platform/pmfont.h"
#include "program/program_windows.h"
#include "tests/app/spine_fixture.h"
#include "tests/undo/outline_document.h"

namespace {

using outlinedoc::Bytes;
using outlinedoc::kEditMenu;
using outlinedoc::kRedo;
using outlinedoc::kUndo;
using OutlineUndoTest = outlinedoc::OutlineDocumentTest;

// Every change of the outline, done, undone and redone: the saved bytes after Undo are those
// of before, after Redo those of after, and the menu names the step both ways.
TEST_F(OutlineUndoTest, EachChangeUndoesAndRedoesToTheSameSavedBytes)
{
    struct Case {
        const char* what;
        std::function<void(OutlineUndoTest&)> change;
        std::string step;  // as the Undo and Redo items name it
    };
    const Case cases[] = {
        {"add under a closed node with children",
         [](OutlineUndoTest& t) {
             t.select(t.old);
             t.command(theOutline.outlineClient, KIND_PAGE);
         },
         "add of #"},
        {"add under a node without children",
         [](OutlineUndoTest& t) {
             t.select(t.last);
             t.command(theOutline.outlineClient, KIND_SECTION);
         },
         "add of #"},
        {"delete of a subtree in the middle of its siblings",
         [](OutlineUndoTest& t) {
             t.select(t.letters);
             t.command(theOutline.outlineClient, 415);
         },
         "delete of Letters"},
        {"delete of the only child of its parent",
         [](OutlineUndoTest& t) {
             t.select(t.note);
             t.command(theOutline.outlineClient, 415);
         },
         "delete of Note"},
        {"cut of a subtree",
         [](OutlineUndoTest& t) {
             t.select(t.old);
             t.command(theOutline.outlineClient, 411);
         },
         "cut of Old"},
        {"paste as the first child",
         [](OutlineUndoTest& t) {
             t.select(t.letters);
             t.command(theOutline.outlineClient, 412);
             t.select(t.last);
             t.command(theOutline.outlineClient, 413);
         },
         "paste of Letters"},
        {"paste after",
         [](OutlineUndoTest& t) {
             t.select(t.old);
             t.command(theOutline.outlineClient, 412);
             t.select(t.lists);
             t.command(theOutline.outlineClient, 414);
         },
         "paste of Old"},
        {"rename",
         [](OutlineUndoTest& t) {
             t.select(t.draft);
             WinSetFocus(HWND_DESKTOP, theDocument.container);
             pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
             pmtest::typeText("Reply");
             pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
             pmtest::processEvents();
             EXPECT_STREQ(t.draft->core.pszTree, "Reply");
         },
         "rename of Reply"},
        // The moves, from their keys.
        {"move up, above the first entry of the level",
         [](OutlineUndoTest& t) { t.moveByKey(t.lists, VK_UP); }, "move of Lists"},
        {"move down, below a closed sibling with children",
         [](OutlineUndoTest& t) { t.moveByKey(t.draft, VK_DOWN); }, "move of Draft"},
        {"move out of a closed parent, which loses its only child",
         [](OutlineUndoTest& t) { t.moveByKey(t.note, VK_LEFT); }, "move of Note"},
        {"move in, last under an open entry with children",
         [](OutlineUndoTest& t) { t.moveByKey(t.lists, VK_RIGHT); }, "move of Lists"},
        {"move in, under an entry without children",
         [](OutlineUndoTest& t) { t.moveByKey(t.last, VK_RIGHT); }, "move of Last"},
        {"move in of a closed subtree",
         [](OutlineUndoTest& t) { t.moveByKey(t.old, VK_RIGHT); }, "move of Old"},
        {"icons", [](OutlineUndoTest& t) { t.command(theOutline.outlineClient, 421); }, "hide icons"},
        {"font",
         [](OutlineUndoTest& t) {
             pmtest::setResponder([](pmtest::ModalEvent& e) -> ULONG {
                 auto* fd = static_cast<FONTDLG*>(e.record);
                 std::memset(&fd->fAttrs, 0, sizeof fd->fAttrs);
                 fd->fAttrs.usRecordLength = sizeof(FATTRS);
                 std::strcpy(fd->fAttrs.szFacename, "Tms Rmn");
                 fd->sNominalPointSize = 140;
                 return (fd->lReturn = DID_OK);
             });
             t.command(theOutline.outlineClient, 422);
         },
         "outline font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        EXPECT_FALSE(enabled(kUndo));
        EXPECT_FALSE(enabled(kRedo));
        EXPECT_EQ(itemText(kUndo), "~Undo\tCtrl+Z");
        const Bytes before = saved();
        c.change(*this);
        const Bytes after = saved();
        EXPECT_NE(after, before);
        EXPECT_TRUE(enabled(kUndo));
        EXPECT_FALSE(enabled(kRedo));
        EXPECT_EQ(itemText(kUndo).rfind("~Undo " + c.step, 0), 0u) << itemText(kUndo);
        command(theOutline.outlineClient, kUndo);
        EXPECT_EQ(saved(), before);
        EXPECT_FALSE(enabled(kUndo));
        EXPECT_EQ(itemText(kRedo).rfind("~Redo " + c.step, 0), 0u) << itemText(kRedo);
        command(theOutline.outlineClient, kRedo);
        EXPECT_EQ(saved(), after);
        // And once more, from the keyboard.
        WinSetFocus(HWND_DESKTOP, theDocument.container);
        pmtest::pressKey(AF_CHAR | AF_CONTROL, 'z');
        EXPECT_EQ(saved(), before);
        pmtest::pressKey(AF_CHAR | AF_CONTROL, 'y');
        EXPECT_EQ(saved(), after);
        EXPECT_EQ(pmtest::alarmCount(), 0);
        theDocument.documentModified = FALSE;
        StopApplication();
        started = false;
        pmtest::processEvents();
        pmtest::setResponder(nullptr);
        SetUp();
    }
}

// Steps are undone in the reverse order and redone in order, each on the nodes themselves:
// a node added under a node that is then deleted comes back with it.
TEST_F(OutlineUndoTest, StepsUndoInReverseOrderAndTheCurrentNodeFollows)
{
    build();
    const Bytes start = saved();
    select(old);
    NodeRecord* added = add(KIND_PAGE);
    const Bytes withAdded = saved();
    select(letters);
    command(theOutline.outlineClient, 415);
    EXPECT_FALSE(NodeInOutline(added));
    EXPECT_EQ(theOutline.currentNode, lists) << "the next sibling takes the selection";
    command(theOutline.outlineClient, kUndo);
    EXPECT_EQ(theOutline.currentNode, letters);
    EXPECT_EQ(ParentOf(added), old);
    EXPECT_EQ(saved(), withAdded);
    command(theOutline.outlineClient, kUndo);
    EXPECT_EQ(saved(), start);
    EXPECT_FALSE(NodeInOutline(added));
    command(theOutline.outlineClient, kRedo);
    command(theOutline.outlineClient, kRedo);
    EXPECT_FALSE(NodeInOutline(letters));
    // A new change drops what could have been redone; nothing is left to redo.
    command(theOutline.outlineClient, kUndo);
    select(last);
    command(theOutline.outlineClient, 421);
    EXPECT_FALSE(enabled(kRedo));
    command(theOutline.outlineClient, kRedo);
    EXPECT_EQ(pmtest::alarmCount(), 1);
}

// The history is the document's: kept across a save, dropped by New and Open. Undo marks
// the document, even back at the saved state; Font, which does not mark, undoes unmarked.
TEST_F(OutlineUndoTest, TheHistoryBelongsToTheDocumentAndUndoMarksIt)
{
    build();
    select(note);
    command(theOutline.outlineClient, 415);
    const std::string path = dir.file("doc.TSY");
    files.push_back(path);
    command(mainWindow.mainClient, 304);
    EXPECT_FALSE(theDocument.documentModified);
    EXPECT_TRUE(enabled(kUndo));
    command(theOutline.outlineClient, kUndo);
    EXPECT_TRUE(theDocument.documentModified);
    command(theOutline.outlineClient, kRedo);
    EXPECT_TRUE(theDocument.documentModified) << "back at the saved state, still marked";
    answers.push_back(MBID_NO);
    command(mainWindow.mainClient, 301);
    EXPECT_FALSE(enabled(kUndo));
    EXPECT_EQ(OutlineHistory().size(), 0u);

    pmtest::setResponder([](pmtest::ModalEvent& e) -> ULONG {
        auto* fd = static_cast<FONTDLG*>(e.record);
        fd->sNominalPointSize = 200;
        return (fd->lReturn = DID_OK);
    });
    command(theOutline.outlineClient, 422);
    EXPECT_FALSE(theDocument.documentModified);
    command(theOutline.outlineClient, kUndo);
    EXPECT_FALSE(theDocument.documentModified);
    EXPECT_EQ(itemText(kRedo), "~Redo outline font\tCtrl+Y");
}

// A view open in an added subtree closes when Undo takes it out and does not come back with
// Redo; a page whose text was not yet stored keeps it through Delete and Undo.
TEST_F(OutlineUndoTest, UndoClosesTheViewsOfWhatItTakesOut)
{
    build();
    NodeRecord* page = add(KIND_PAGE);
    select(page);
    command(theOutline.outlineClient, 416);
    HWND view = page->info->viewWindow;
    ASSERT_NE(view, NULLHANDLE);
    command(theOutline.outlineClient, kUndo);
    EXPECT_FALSE(WinIsWindow(mainWindow.hab, view));
    EXPECT_FALSE(NodeInOutline(page));
    command(theOutline.outlineClient, kRedo);
    EXPECT_TRUE(NodeInOutline(page));
    EXPECT_EQ(page->info->viewWindow, NULLHANDLE);

    select(draft);
    command(theOutline.outlineClient, 416);
    ASSERT_NE(draft->info->viewControl, NULLHANDLE);
    WinSetWindowText(draft->info->viewControl, "typed, not stored");
    select(letters);
    command(theOutline.outlineClient, 415);
    command(theOutline.outlineClient, kUndo);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(draft->info->content), draft->info->contentSize),
              "typed, not stored");
    EXPECT_EQ(draft->info->viewWindow, NULLHANDLE);
}

// The menu shows a name as it is (a tilde is no mnemonic) and cuts a long one short.
TEST_F(OutlineUndoTest, TheMenuNamesTheNodeAsItIs)
{
    build();
    rename(last, "a~b\tc");
    select(last);
    command(theOutline.outlineClient, 415);
    EXPECT_EQ(itemText(kUndo), "~Undo delete of a~~b c\tCtrl+Z");
    rename(lists, "An address book with a very long name, longer than any menu");
    select(lists);
    command(theOutline.outlineClient, 415);
    EXPECT_EQ(itemText(kUndo), "~Undo delete of An address book with a very long name, l...\tCtrl+Z");
    rename(draft, "");
    select(draft);
    command(theOutline.outlineClient, 415);
    EXPECT_EQ(itemText(kUndo), "~Undo delete of an entry without a name\tCtrl+Z");
}

// The bounds: the oldest steps go past the count, and past the memory; a Delete bigger than
// the whole bound is not kept (its nodes are freed at once) and takes the history with it.
TEST_F(OutlineUndoTest, TheHistoryIsBoundedByStepsAndMemory)
{
    build();
    for (size_t i = 0; i < kOutlineUndoSteps + 5; ++i)
        command(theOutline.outlineClient, 421);
    EXPECT_EQ(OutlineHistory().size(), kOutlineUndoSteps);
    ClearOutlineHistory();

    setContent(draft, std::string(kOutlineUndoBytes / 2, 'x'));
    setContent(last, std::string(kOutlineUndoBytes / 2, 'y'));
    select(draft);
    command(theOutline.outlineClient, 415);
    EXPECT_EQ(OutlineHistory().size(), 1u);
    select(last);
    command(theOutline.outlineClient, 415);
    EXPECT_EQ(OutlineHistory().size(), 1u) << "the older Delete left";
    EXPECT_LE(OutlineHistory().bytes(), kOutlineUndoBytes);
    EXPECT_EQ(itemText(kUndo).rfind("~Undo delete of Last", 0), 0u);

    setContent(note, std::string(kOutlineUndoBytes + 1, 'z'));
    select(note);
    command(theOutline.outlineClient, 415);
    EXPECT_EQ(OutlineHistory().size(), 0u);
    EXPECT_FALSE(NodeInOutline(note));
    EXPECT_FALSE(enabled(kUndo));
}

}  // namespace

namespace {

// Ctrl+Z while a name is being typed ends the naming and takes the typed name back.
TEST_F(OutlineUndoTest, UndoWhileNamingTakesTheTypedNameBack)
{
    build();
    select(draft);
    WinSetFocus(HWND_DESKTOP, theDocument.container);
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'n');
    ASSERT_TRUE(theOutline.outlineEditing);
    pmtest::typeText("Half");
    pmtest::pressKey(AF_CHAR | AF_CONTROL, 'z');
    pmtest::processEvents();
    EXPECT_FALSE(theOutline.outlineEditing);
    EXPECT_STREQ(draft->core.pszTree, "Draft");
    EXPECT_EQ(itemText(kRedo), "~Redo rename of Half\tCtrl+Y");
}

}  // namespace

namespace {

constexpr USHORT kMoveUp = 430;
constexpr USHORT kMoveDown = 431;
constexpr USHORT kMoveOut = 432;
constexpr USHORT kMoveIn = 433;

// Where each move puts its entry among the others; where it cannot go the item is not
// offered and the command only sounds the alarm.
TEST_F(OutlineUndoTest, MovesPutTheEntryAtItsPlaceOrAreRefused)
{
    using T = OutlineUndoTest;
    struct Case {
        const char* what;
        NodeRecord* T::*node;
        USHORT move;
        NodeRecord* T::*parent;             // null: refused
        std::vector<std::string> children;  // of parent afterwards
    };
    const Case cases[] = {
        {"up, from the second place", &T::old, kMoveUp, &T::letters, {"Old", "Draft"}},
        {"down, to the last place", &T::lists, kMoveDown, &T::root, {"Letters", "Last", "Lists"}},
        {"out, right after its parent", &T::draft, kMoveOut, &T::root, {"Letters", "Draft", "Lists", "Last"}},
        {"in, last under the entry above", &T::last, kMoveIn, &T::lists, {"Last"}},
        {"up, the first of its level", &T::letters, kMoveUp, nullptr, {}},
        {"down, the last of its level", &T::last, kMoveDown, nullptr, {}},
        {"out, beside the top entry", &T::letters, kMoveOut, nullptr, {}},
        {"in, with nothing above", &T::draft, kMoveIn, nullptr, {}},
        {"the top entry", &T::root, kMoveUp, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        NodeRecord* node = this->*c.node;
        select(node);
        const Bytes before = saved();
        const int alarms = pmtest::alarmCount();
        EXPECT_EQ(enabled(c.move), c.parent != nullptr);
        command(theOutline.outlineClient, c.move);
        if (c.parent) {
            NodeRecord* parent = this->*c.parent;
            EXPECT_EQ(ParentOf(node), parent);
            std::vector<std::string> names;
            for (NodeRecord* n = FirstChild(parent); n; n = NextSibling(n))
                names.push_back(n->core.pszTree);
            EXPECT_EQ(names, c.children);
            EXPECT_EQ(theOutline.currentNode, node);
            EXPECT_TRUE(parent->core.flRecordAttr & CRA_EXPANDED) << "the moved entry stays in sight";
            EXPECT_EQ(pmtest::alarmCount(), alarms);
        } else {
            EXPECT_EQ(saved(), before);
            EXPECT_EQ(pmtest::alarmCount(), alarms + 1);
            EXPECT_FALSE(OutlineHistory().canUndo());
        }
    }
}

// A moved entry keeps its open window and what was typed there but not yet stored, and so
// do the entries below it; Undo and Redo move them back and forth the same way.
TEST_F(OutlineUndoTest, AMoveKeepsOpenViewsAndTheirTyping)
{
    build();
    select(draft);
    command(theOutline.outlineClient, 416);
    HWND view = draft->info->viewWindow;
    ASSERT_NE(view, NULLHANDLE);
    WinSetWindowText(draft->info->viewControl, "typed, not stored");
    select(letters);
    command(theOutline.outlineClient, kMoveDown);
    EXPECT_EQ(ParentOf(letters), theDocument.rootNode);
    EXPECT_EQ(ParentOf(draft), letters);
    command(theOutline.outlineClient, kUndo);
    command(theOutline.outlineClient, kRedo);
    EXPECT_EQ(draft->info->viewWindow, view);
    EXPECT_TRUE(WinIsWindow(mainWindow.hab, view));
    char text[64] = {};
    WinQueryWindowText(draft->info->viewControl, sizeof text, text);
    EXPECT_STREQ(text, "typed, not stored");
    const Bytes moved = saved();  // stores the open view
    EXPECT_NE(std::search(moved.begin(), moved.end(), text, text + std::strlen(text)), moved.end());
}

}  // namespace
