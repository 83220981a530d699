// The container driven through its messages, as the outline and the list views drive it.
#include <QLocale>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

#include "platform/pmres.h"

#include <map>

#include "tests/platform/container_fixture.h"

namespace {

using namespace cnrtest;

// Sends the container the messages that a program would send and checks the answers, the
// attributes in the records, what the view shows and which notifications reach the owner. Tree
// covers the outline's records, NameEdit builds on it for the edit protocol, and Detail covers
// columns, cells, the two panes and the look of rows. A recurring case is an owner that acts
// inside a notification: through onNote it frees a record, inserts a column or destroys the window
// while the container is still at work. The order of notes is part of what is checked.
constexpr ULONG kTestIcon = 9901;

MPARAM query(USHORT cmd)
{
    // Packs the command with item order, the order in which records were placed, whether or not
    // they are visible.
    return MPFROM2SHORT(cmd, CMA_ITEMORDER);
}

class Tree : public CnrTest {
protected:
    void SetUp() override
    {
        CnrTest::SetUp();
        makeContainer(CCS_EXTENDSEL | CCS_AUTOPOSITION, CV_TREE | CV_ICON | CA_TREELINE);
    }
    // Lists one level only: the children of parent, or the top level when parent is null. CMA_NEXT
    // stays among siblings, so grandchildren do not appear.
    std::vector<std::string> names(Person* parent)
    {
        std::vector<std::string> out;
        PRECORDCORE c = parent ? static_cast<PRECORDCORE>(sendP(CM_QUERYRECORD, &parent->rc, query(CMA_FIRSTCHILD)))
                               : static_cast<PRECORDCORE>(sendP(CM_QUERYRECORD, nullptr, query(CMA_FIRST)));
        for (; c; c = static_cast<PRECORDCORE>(sendP(CM_QUERYRECORD, c, query(CMA_NEXT))))
            out.emplace_back(c->pszTree);
        return out;
    }
    // Asks the view, so that a test can compare it with CRA_EXPANDED in the record; the two have
    // to agree.
    bool shownExpanded(Person* p)
    {
        return widget()->treeView()->isExpanded(widget()->model()->indexOf(pm::RecordStore::nodeOf(&p->rc)));
    }
    void remove(Person* p)
    {
        // The message takes an array of record pointers, here with one entry. CMA_FREE gives the
        // record back as well, so p and any children must not be read afterwards.
        PRECORDCORE r = &p->rc;
        EXPECT_NE(send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE)), 0xFFFFFFFFu);
    }
};

TEST_F(Tree, ModelStaysConsistentThroughChanges)
{
    // Watches the model's signals during all that follows and aborts at the first one that does
    // not fit the rows.
    QAbstractItemModelTester tester(widget()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Person* root = person("root");
    Person* a = person("a", root);
    person("b", root);
    person("a1", a);
    send(CM_EXPANDTREE, &root->rc);
    // Inserted behind a, so root holds a, c, b; removing a with its child leaves c, b.
    person("c", root, &a->rc);
    remove(a);
    person("top");
    EXPECT_EQ(names(root), (std::vector<std::string>{"c", "b"}));
}

TEST_F(Tree, InsertNeverExpandsAndItemOrderCrossesCollapsedParents)
{
    Person* root = person("root");
    Person* a = person("a", root);
    Person* b = person("b", root);
    person("a2", a);
    person("a1", a, RECORD_FIRST());
    person("b1", b);
    person("after root");
    // Nothing is open: the walk still finds every child.
    EXPECT_FALSE(root->rc.flRecordAttr & CRA_EXPANDED);
    EXPECT_FALSE(shownExpanded(root));
    EXPECT_EQ(names(nullptr), (std::vector<std::string>{"root", "after root"}));
    EXPECT_EQ(names(root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names(a), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(sendP(CM_QUERYRECORD, &b->rc, query(CMA_PARENT)), &root->rc);
    EXPECT_EQ(sendP(CM_QUERYRECORD, &root->rc, query(CMA_PARENT)), nullptr);
    // b is the last child of root, and the walk ends there although "after root" follows one level
    // up.
    EXPECT_EQ(sendP(CM_QUERYRECORD, &b->rc, query(CMA_NEXT)), nullptr);

    // Expanding by message shows it, notifies nothing, and a later insert opens nothing more.
    EXPECT_TRUE(send(CM_EXPANDTREE, &root->rc));
    EXPECT_TRUE(root->rc.flRecordAttr & CRA_EXPANDED);
    EXPECT_TRUE(shownExpanded(root));
    person("b2", b);
    EXPECT_FALSE(b->rc.flRecordAttr & CRA_EXPANDED);
    EXPECT_FALSE(shownExpanded(b));
    // Inserting and expanding by message are the program's own doing, so it is told nothing about
    // them.
    EXPECT_TRUE(notes.empty());
    // A leaf has nothing to expand.
    Person* leaf = person("leaf", root);
    EXPECT_FALSE(send(CM_EXPANDTREE, &leaf->rc));
    EXPECT_FALSE(leaf->rc.flRecordAttr & CRA_EXPANDED);
}

TEST_F(Tree, ParentEmptiedIsCollapsedSoANewChildStaysHidden)
{
    Person* root = person("root");
    Person* a = person("a", root);
    send(CM_EXPANDTREE, &root->rc);
    remove(a);
    // Without this the attribute would outlive the last child, and the next one inserted would
    // show at once.
    EXPECT_FALSE(root->rc.flRecordAttr & CRA_EXPANDED);
    person("pasted", root);
    EXPECT_FALSE(shownExpanded(root));
}

TEST_F(Tree, RemovedRecordIsNoneEverywhere)
{
    Person* keep = person("keep");
    Person* gone = person("gone");
    Person* child = person("child", gone);
    // The addresses are kept as values to send; from here on the test does not read through them.
    PRECORDCORE stale = &gone->rc;
    PRECORDCORE staleChild = &child->rc;
    remove(gone);
    notes.clear();

    EXPECT_EQ(sendP(CM_QUERYRECORD, stale, query(CMA_NEXT)), nullptr);
    EXPECT_EQ(sendP(CM_QUERYRECORD, stale, query(CMA_FIRSTCHILD)), nullptr);
    // The child went with its parent, so its address is just as unknown to the container.
    EXPECT_EQ(sendP(CM_QUERYRECORD, staleChild, query(CMA_PARENT)), nullptr);
    EXPECT_FALSE(send(CM_EXPANDTREE, stale));
    EXPECT_FALSE(send(CM_SETRECORDEMPHASIS, stale, MPFROM2SHORT(TRUE, CRA_SELECTED)));
    EXPECT_EQ(sendP(CM_QUERYRECORDEMPHASIS, stale, MPFROMSHORT(CRA_SELECTED)), nullptr);
    CNREDITDATA ed{sizeof ed, cnr, stale, nullptr, nullptr, 0, 259};
    EXPECT_FALSE(send(CM_OPENEDIT, &ed));
    // All bits set is the answer for failure; a success gives the number of records left.
    EXPECT_EQ(send(CM_REMOVERECORD, &stale, MPFROM2SHORT(1, CMA_FREE)), 0xFFFFFFFFu);
    RECORDINSERT ri{sizeof ri, stale, nullptr, TRUE, CMA_TOP, 1};
    auto* fresh = static_cast<PRECORDCORE>(sendP(CM_ALLOCRECORD, MPFROMLONG(kPersonExtra), MPFROMSHORT(1)));
    // The new record is to go behind the removed one, so there is no place for it and nothing is
    // inserted.
    EXPECT_EQ(send(CM_INSERTRECORD, fresh, &ri), 0u);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(names(nullptr), (std::vector<std::string>{"keep"}));
    (void)keep;
}

// The removed record raises no emphasis notice; when the selection went with it and nothing
// else is selected, a neighbour takes it and is told as any selection.
TEST_F(Tree, RemovingTheSelectionSelectsANeighbour)
{
    // One removal: which record is selected, which is removed, and who should take over the
    // selection.
    struct Case {
        const char* what;
        const char* selected;
        const char* removed;
        const char* alsoSelected;  // stays selected: no neighbour is chosen
        const char* heir;          // none: nothing selected afterwards
    };
    const Case cases[] = {
        {"the next sibling", "b", "b", nullptr, "c"},
        {"else the previous one", "c", "c", nullptr, "b"},
        {"else the parent", "b1", "b1", nullptr, "b"},
        {"for a selection inside the removed subtree", "b1", "b", nullptr, "c"},
        {"at the top level", "root2", "root2", nullptr, "root"},
        {"not while another record stays selected", "b", "b", "a", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A count of zero empties the container, so each case starts from the same tree: root with
        // a, b and c, b1 under b, and root2 beside root.
        send(CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE));
        std::map<std::string, Person*> p;
        p["root"] = person("root");
        for (const char* n : {"a", "b", "c"})
            p[n] = person(n, p["root"]);
        p["b1"] = person("b1", p["b"]);
        p["root2"] = person("root2");
        send(CM_EXPANDTREE, &p["root"]->rc);
        send(CM_EXPANDTREE, &p["b"]->rc);
        send(CM_SETRECORDEMPHASIS, &p[c.selected]->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
        // The container allows an extended selection, so this adds a second record and keeps the
        // first.
        if (c.alsoSelected)
            send(CM_SETRECORDEMPHASIS, &p[c.alsoSelected]->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
        notes.clear();
        remove(p[c.removed]);
        auto* first = static_cast<PRECORDCORE>(sendP(CM_QUERYRECORDEMPHASIS, RECORD_FIRST(), MPFROMSHORT(CRA_SELECTED)));
        // While another record stays selected there is no heir: no notice is sent, and the query
        // finds that other record.
        if (!c.heir) {
            EXPECT_TRUE(notes.empty());
            EXPECT_EQ(first, c.alsoSelected ? &p[c.alsoSelected]->rc : nullptr);
            continue;
        }
        ASSERT_EQ(codes(), (std::vector<USHORT>{CN_EMPHASIS}));
        EXPECT_EQ(notes[0].record, &p[c.heir]->rc);
        EXPECT_EQ(first, &p[c.heir]->rc);
        // A query goes on behind the record it is given, so null means that no selected record
        // follows the heir.
        EXPECT_EQ(sendP(CM_QUERYRECORDEMPHASIS, &p[c.heir]->rc, MPFROMSHORT(CRA_SELECTED)), nullptr)
            << "only the heir is selected";
        // The view's own selection has to agree with the records' attributes.
        EXPECT_EQ(widget()->treeView()->selectionModel()->selectedRows().size(), 1);
    }
}

TEST_F(Tree, RemoveAllWithCountZero)
{
    Person* a = person("a");
    person("a1", a);
    person("b");
    // The answer is the number of records left, so emptying the container also gives 0; only all
    // bits set means failure.
    EXPECT_EQ(send(CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE)), 0u);
    EXPECT_EQ(sendP(CM_QUERYRECORD, nullptr, query(CMA_FIRST)), nullptr);
    CNRINFO ci{};
    send(CM_QUERYCNRINFO, &ci, MPFROMLONG(sizeof ci));
    EXPECT_EQ(ci.cRecords, 0u);
}

TEST_F(Tree, RemovingAllWhileTheOwnerFreesRecordsInEndEdit)
{
    Person* a = person("a");
    person("a1", a);
    Person* b = person("b");
    // The structure names the container, the record, no column, the slot of the string, its size
    // with the closing zero, and the window identity.
    CNREDITDATA ed{sizeof ed, cnr, &b->rc, nullptr, &b->rc.pszTree, 2, 259};
    ASSERT_TRUE(send(CM_OPENEDIT, &ed));
    // The edit ends first; the owner frees a record then, before the rest go.
    bool done = false;
    // This hook removes a record inside the outer removal. Whatever the container gathered before
    // the edit ended may be gone by then, so it must look at its records again.
    onNote = [&](const Note& n) {
        if (n.code == CN_ENDEDIT && !done) {
            done = true;
            remove(a);
        }
    };
    EXPECT_EQ(send(CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE)), 0u);
    EXPECT_EQ(sendP(CM_QUERYRECORD, nullptr, query(CMA_FIRST)), nullptr);
}

TEST_F(Tree, SelectingInsideACollapsedSubtreeOpensNothing)
{
    Person* root = person("root");
    Person* a = person("a", root);
    Person* a1 = person("a1", a);
    // Both attributes go in one message, on a record whose parent and grandparent are closed.
    ASSERT_TRUE(send(CM_SETRECORDEMPHASIS, &a1->rc, MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED)));
    EXPECT_TRUE(a1->rc.flRecordAttr & CRA_SELECTED);
    for (Person* p : {root, a}) {
        EXPECT_FALSE(p->rc.flRecordAttr & CRA_EXPANDED) << p->rc.pszTree;
        EXPECT_FALSE(shownExpanded(p)) << p->rc.pszTree;
    }
    // One notice for the selection and no CN_EXPANDTREE: selecting must not open the way to the
    // record.
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_EMPHASIS}));
}

TEST_F(Tree, QuietSelectionsKeepNoIndexes)
{
    std::vector<Person*> people;
    for (int i = 0; i < 20; ++i)
        people.push_back(person(("p" + std::to_string(i)).c_str()));
    // Even rounds select and odd rounds deselect, 1000 messages in all. Whatever is held for a
    // selection has to be given back, or the count would grow with the rounds.
    for (int round = 0; round < 50; ++round)
        for (Person* p : people)
            send(CM_SETRECORDEMPHASIS, &p->rc, MPFROM2SHORT(round % 2 == 0, CRA_SELECTED));
    EXPECT_EQ(widget()->quietSelectionsHeld(), 0u);
}

TEST_F(Tree, ExtendedSelectionKeepsSeveralAndFindsThemInOrder)
{
    Person* a = person("a");
    Person* a1 = person("a1", a);
    Person* b = person("b");
    send(CM_SETRECORDEMPHASIS, &b->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    send(CM_SETRECORDEMPHASIS, &a1->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    // b was selected first, but the query follows the order of the records: a1 lies under a and so
    // comes before b.
    EXPECT_EQ(sendP(CM_QUERYRECORDEMPHASIS, RECORD_FIRST(), MPFROMSHORT(CRA_SELECTED)), &a1->rc);
    EXPECT_EQ(sendP(CM_QUERYRECORDEMPHASIS, &a1->rc, MPFROMSHORT(CRA_SELECTED)), &b->rc);
    EXPECT_EQ(sendP(CM_QUERYRECORDEMPHASIS, &b->rc, MPFROMSHORT(CRA_SELECTED)), nullptr);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].record, &b->rc);
    EXPECT_EQ(notes[1].record, &a1->rc);
    // The mask names what changed, not all the attributes the record has.
    EXPECT_EQ(notes[1].mask, static_cast<ULONG>(CRA_SELECTED));
    // Selecting what is selected says nothing; deselecting says it.
    notes.clear();
    // Only a change is reported, so repeating the message stays quiet.
    send(CM_SETRECORDEMPHASIS, &b->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    EXPECT_TRUE(notes.empty());
    send(CM_SETRECORDEMPHASIS, &b->rc, MPFROM2SHORT(FALSE, CRA_SELECTED));
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].record, &b->rc);
    EXPECT_FALSE(b->rc.flRecordAttr & CRA_SELECTED);
}

TEST_F(Tree, CnrInfoRoundTripAndPartialQuery)
{
    CNRINFO set{};
    set.pszCnrTitle = const_cast<PSZ>("My ConTainer");
    set.flWindowAttr = CV_TREE | CV_TEXT | CA_TREELINE;
    set.xVertSplitbar = 123;
    ASSERT_TRUE(send(CM_SETCNRINFO, &set, MPFROMLONG(CMA_CNRTITLE | CMA_FLWINDOWATTR | CMA_XVERTSPLITBAR)));
    person("x");
    CNRINFO got{};
    // The answer is the number of bytes written, here the whole structure.
    EXPECT_EQ(send(CM_QUERYCNRINFO, &got, MPFROMLONG(sizeof got)), sizeof got);
    EXPECT_STREQ(got.pszCnrTitle, "My ConTainer");
    EXPECT_EQ(got.flWindowAttr, CV_TREE | CV_TEXT | CA_TREELINE);
    EXPECT_EQ(got.xVertSplitbar, 123);
    EXPECT_EQ(got.cRecords, 1u);
    // Only the bytes asked for are written.
    unsigned char buffer[sizeof(CNRINFO) + 8];
    std::memset(buffer, 0xAB, sizeof buffer);
    // A caller may pass a shorter structure: with 4 bytes asked for, bytes 0 to 3 are filled and
    // byte 4 keeps its mark.
    EXPECT_EQ(send(CM_QUERYCNRINFO, buffer, MPFROMLONG(4)), 4u);
    EXPECT_EQ(buffer[4], 0xAB);
    // A column that is not ours is refused and nothing changes.
    FIELDINFO foreign{};
    CNRINFO bad{};
    bad.pFieldInfoLast = &foreign;
    bad.xVertSplitbar = 7;
    // The message is taken whole or not at all: the column is unknown, so the bar position sent
    // along with it is dropped too and stays at 123.
    EXPECT_FALSE(send(CM_SETCNRINFO, &bad, MPFROMLONG(CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR)));
    send(CM_QUERYCNRINFO, &got, MPFROMLONG(sizeof got));
    EXPECT_EQ(got.xVertSplitbar, 123);
}

TEST_F(Tree, IconsOrNamesOnly)
{
    static const char* const xpm[] = {"2 2 1 1", "x c #ff0000", "xx", "xx"};
    PmAddIconResource(kTestIcon, xpm);
    Person* a = person("a");
    a->rc.hptrIcon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, kTestIcon);
    ASSERT_NE(a->rc.hptrIcon, NULLHANDLE);
    QModelIndex i = widget()->model()->indexOf(pm::RecordStore::nodeOf(&a->rc));
    EXPECT_FALSE(widget()->model()->data(i, Qt::DecorationRole).isNull());
    CNRINFO ci{};
    // CV_TEXT in place of CV_ICON: the record keeps its icon, but the model no longer hands it
    // out.
    ci.flWindowAttr = CV_TREE | CV_TEXT | CA_TREELINE;
    send(CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
    EXPECT_TRUE(widget()->model()->data(i, Qt::DecorationRole).isNull());
    EXPECT_EQ(widget()->model()->data(i).toString(), QString("a"));
}

SHORT byName(PRECORDCORE p1, PRECORDCORE p2, PVOID storage)
{
    int r = std::strcmp(p1->pszTree, p2->pszTree);
    // The caller's value is passed through to each comparison; 2 turns the order round.
    ULONG dir = *static_cast<ULONG*>(storage);
    if (dir == 2)
        r = -r;
    // Brought down to -1, 0 or 1, because strcmp may return any int and a SHORT could cut it to a
    // wrong sign or to zero.
    return static_cast<SHORT>(r < 0 ? -1 : r > 0 ? 1 : 0);
}

TEST_F(Tree, SortWithCallerValueKeepsSelection)
{
    person("b");
    Person* c = person("c");
    person("a");
    send(CM_SETRECORDEMPHASIS, &c->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    ULONG descending = 2;
    // The first parameter carries the comparison function, the second the address of the value it
    // gets.
    EXPECT_TRUE(send(CM_SORTRECORD, reinterpret_cast<MPARAM>(&byName), &descending));
    EXPECT_EQ(names(nullptr), (std::vector<std::string>{"c", "b", "a"}));
    ULONG ascending = 1;
    EXPECT_TRUE(send(CM_SORTRECORD, reinterpret_cast<MPARAM>(&byName), &ascending));
    EXPECT_EQ(names(nullptr), (std::vector<std::string>{"a", "b", "c"}));
    QModelIndexList sel = widget()->treeView()->selectionModel()->selectedRows();
    ASSERT_EQ(sel.size(), 1);
    // Selection belongs to the record, not to the row: c stood in row 0 after the first sort and
    // is in row 2 now.
    EXPECT_EQ(sel[0].row(), 2);
    EXPECT_TRUE(c->rc.flRecordAttr & CRA_SELECTED);
}

// ---- Editing a name ----

class NameEdit : public Tree {
protected:
    // Opens the tree name through its slot in the record. Null as the column says that no detail
    // cell is meant, and the size counts the closing zero.
    BOOL open(Person* p)
    {
        CNREDITDATA ed{sizeof ed, cnr, &p->rc, nullptr, &p->rc.pszTree, static_cast<ULONG>(std::strlen(p->rc.pszTree) + 1),
                       259};
        return send(CM_OPENEDIT, &ed);
    }
};

TEST_F(NameEdit, ProtocolOrderLengthsAndCopy)
{
    Person* p = person("#1");
    ASSERT_TRUE(open(p));
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT}));
    // Two characters and the closing zero.
    EXPECT_EQ(notes[0].cbText, 3u);
    EXPECT_EQ(notes[0].record, &p->rc);
    EXPECT_EQ(notes[0].field, nullptr);
    EXPECT_EQ(notes[0].id, 259u);
    EXPECT_EQ(editorText(), QString("#1"));
    pmtest::typeText("Käse");  // replaces the selected text
    EXPECT_TRUE(send(CM_CLOSEEDIT));
    // The order is fixed: the owner hears of the opening, is asked for room only once there is new
    // text, and hears of the end last.
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_REALLOCPSZ, CN_ENDEDIT}));
    // ä takes two bytes in UTF-8, so the owner is asked for 6 and not for 5.
    EXPECT_EQ(notes[1].cbText, std::strlen("Käse") + 1);  // bytes of UTF-8, with the zero
    EXPECT_STREQ(p->rc.pszTree, "Käse");
    EXPECT_EQ(widget()->editor(), nullptr);
    EXPECT_FALSE(send(CM_CLOSEEDIT));  // nothing open any more
}

TEST_F(NameEdit, RefusedReallocChangesNothing)
{
    Person* p = person("keep me");
    reallocAnswer = FALSE;
    ASSERT_TRUE(open(p));
    pmtest::typeText("other");
    send(CM_CLOSEEDIT);
    // A refusal does not keep the edit open; it still ends with CN_ENDEDIT, and the typed text is
    // dropped.
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_REALLOCPSZ, CN_ENDEDIT}));
    EXPECT_STREQ(p->rc.pszTree, "keep me");
}

TEST_F(NameEdit, UnchangedTextAsksForNoRoomAndKeepsItsBytes)
{
    // Code page 437 bytes (not UTF-8) shown and committed unchanged stay exactly as they were.
    Person* p = person("caf\x82");
    ASSERT_TRUE(open(p));
    send(CM_CLOSEEDIT);
    // No CN_REALLOCPSZ means that nothing is written back, which is how bytes that are not UTF-8
    // survive.
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_ENDEDIT}));
    EXPECT_STREQ(p->rc.pszTree, "caf\x82");
}

TEST_F(NameEdit, UnchangedNamesWithLineBreakBytesKeepThem)
{
    // Line breaks in each form, one of them at the very end. An editor may show these differently
    // from how they are stored, and that alone must not count as a change.
    for (const char* bytes : {"a\rb", "a\nb", "a\r\nb", "end\r"}) {
        notes.clear();
        Person* p = person(bytes);
        ASSERT_TRUE(open(p));
        send(CM_CLOSEEDIT);
        EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_ENDEDIT})) << testing::PrintToString(bytes);
        EXPECT_STREQ(p->rc.pszTree, bytes);
    }
}

TEST_F(NameEdit, OwnerFreeingTheRecordInReallocGetsNoTextSlot)
{
    Person* p = person("old");
    ASSERT_TRUE(open(p));
    pmtest::typeText("new");
    bool done = false;
    // control() has already reallocated the string when this runs, so the container gets a yes
    // together with a record that is gone.
    onNote = [&](const Note& n) {
        if (n.code == CN_REALLOCPSZ && !done) {
            done = true;
            remove(p);
        }
    };
    EXPECT_TRUE(send(CM_CLOSEEDIT));
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_REALLOCPSZ, CN_ENDEDIT}));
    // The edit is still closed for the owner, but with neither record nor string, since both would
    // point at what was freed.
    EXPECT_EQ(notes[2].record, nullptr);
    EXPECT_FALSE(notes[2].textSlotSet);
    EXPECT_EQ(sendP(CM_QUERYRECORD, nullptr, query(CMA_FIRST)), nullptr);
}

TEST_F(NameEdit, OwnerDestroyingTheContainerInReallocOrEndEdit)
{
    // One turn destroys the container when it asks for room, the other when the edit ends.
    for (USHORT code : {USHORT(CN_REALLOCPSZ), USHORT(CN_ENDEDIT)}) {
        // Each turn needs a container of its own, because the turn before destroyed its one.
        makeContainer(CCS_EXTENDSEL, CV_TREE);
        notes.clear();
        Person* p = person("p");
        ASSERT_TRUE(open(p));
        pmtest::typeText("q");
        bool done = false;
        onNote = [&](const Note& n) {
            if (n.code == code && !done) {
                done = true;
                WinDestroyWindow(cnr);
            }
        };
        send(CM_CLOSEEDIT);
        // The destroying notification is the last one: an edit cut off at CN_REALLOCPSZ sends no
        // CN_ENDEDIT, and one cut off at CN_ENDEDIT does not send it twice.
        EXPECT_EQ(codes().back(), code);
        EXPECT_EQ(notesOf(CN_ENDEDIT).size(), code == CN_ENDEDIT ? 1u : 0u);
        pmtest::processEvents();
        EXPECT_EQ(widget(), nullptr);
    }
}

TEST_F(NameEdit, EditInsideACollapsedSubtreeOpensNothing)
{
    // The owner that hears of an expansion here would destroy the container under the edit.
    Person* root = person("root");
    Person* a = person("a", root);
    onNote = [&](const Note& n) {
        if (n.code == CN_EXPANDTREE)
            WinDestroyWindow(cnr);
    };
    // The edit opens although a lies under a closed root, and root stays closed.
    EXPECT_TRUE(open(a));
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT}));
    EXPECT_FALSE(root->rc.flRecordAttr & CRA_EXPANDED);
    EXPECT_FALSE(shownExpanded(root));
    EXPECT_TRUE(send(CM_CLOSEEDIT));
}

TEST_F(NameEdit, RemovingTheEditedRecordEndsTheEditFirst)
{
    Person* p = person("going");
    ASSERT_TRUE(open(p));
    pmtest::typeText("typed");
    send(CM_SETRECORDEMPHASIS, &p->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    notes.clear();
    remove(p);
    // No CN_REALLOCPSZ: the typed text is abandoned. With no other record left to take over the
    // selection there is no emphasis notice either.
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_ENDEDIT}));
    EXPECT_EQ(notes[0].record, &p->rc);  // still there when the owner hears of it
    EXPECT_EQ(notes[0].text, "going");
    EXPECT_EQ(widget()->editor(), nullptr);
}

TEST_F(NameEdit, OwnerRemovingTheRecordInBeginEditGetsNoEditor)
{
    Person* p = person("x");
    onNote = [&](const Note& n) {
        if (n.code == CN_BEGINEDIT) {
            onNote = nullptr;
            remove(p);
        }
    };
    // The record went while the owner was hearing of the edit, so the message fails; CN_ENDEDIT
    // still follows, so that the owner sees a pair.
    EXPECT_FALSE(open(p));
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_ENDEDIT}));
    EXPECT_EQ(widget()->editor(), nullptr);
}

TEST_F(NameEdit, OpeningAnotherCommitsTheFirst)
{
    Person* a = person("a");
    Person* b = person("b");
    ASSERT_TRUE(open(a));
    pmtest::typeText("A");
    ASSERT_TRUE(open(b));
    // The first edit is finished, text and all, before the second is announced, so two edits never
    // overlap.
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_REALLOCPSZ, CN_ENDEDIT, CN_BEGINEDIT}));
    EXPECT_STREQ(a->rc.pszTree, "A");
    EXPECT_EQ(editorText(), QString("b"));
}

TEST_F(NameEdit, DestroyingTheContainerEndsTheEdit)
{
    Person* p = person("p");
    ASSERT_TRUE(open(p));
    notes.clear();
    WinDestroyWindow(cnr);
    // The owner is told even though the window is going, and it is not asked for room.
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_ENDEDIT}));
}

// ---- Detail view ----

class Detail : public CnrTest {
protected:
    void SetUp() override
    {
        CnrTest::SetUp();
        makeContainer(CCS_SINGLESEL, CV_DETAIL | CA_DETAILSVIEWTITLES);
        makeColumns();
    }
    // A null record means the title of the column. No slot is passed, so the container has to find
    // the string from the record and the column by itself.
    BOOL openCell(Person* p, FIELDINFO* f, USHORT pane)
    {
        CNREDITDATA ed{sizeof ed, cnr, p ? &p->rc : nullptr, f, nullptr, 0, pane};
        return send(CM_OPENEDIT, &ed);
    }
};

TEST_F(Detail, ColumnsChainAndQueries)
{
    EXPECT_EQ(sendP(CM_QUERYDETAILFIELDINFO, nullptr, MPFROMSHORT(CMA_FIRST)), name);
    EXPECT_EQ(sendP(CM_QUERYDETAILFIELDINFO, name, MPFROMSHORT(CMA_NEXT)), city);
    EXPECT_EQ(sendP(CM_QUERYDETAILFIELDINFO, city, MPFROMSHORT(CMA_PREV)), name);
    EXPECT_EQ(sendP(CM_QUERYDETAILFIELDINFO, name, MPFROMSHORT(CMA_PREV)), nullptr);
    EXPECT_EQ(sendP(CM_QUERYDETAILFIELDINFO, nullptr, MPFROMSHORT(CMA_LAST)), mark);
    EXPECT_EQ(sendP(CM_QUERYDETAILFIELDINFO, mark, MPFROMSHORT(CMA_NEXT)), nullptr);
    FIELDINFO foreign{};
    // A column that was never inserted has no neighbours here, and the answer is null.
    EXPECT_EQ(sendP(CM_QUERYDETAILFIELDINFO, &foreign, MPFROMSHORT(CMA_NEXT)), nullptr);
    // Columns already in cannot go in twice.
    FIELDINFOINSERT fii{sizeof fii, FIELD_END(), TRUE, 1};
    // 0 columns is the answer for a refusal; the count below is still 4.
    EXPECT_EQ(send(CM_INSERTDETAILFIELDINFO, city, &fii), 0u);
    CNRINFO ci{};
    send(CM_QUERYCNRINFO, &ci, MPFROMLONG(sizeof ci));
    EXPECT_EQ(ci.cFields, 4u);
    EXPECT_EQ(ci.pFieldInfoLast, city);
    EXPECT_EQ(ci.xVertSplitbar, 150);
}

TEST_F(Detail, CellsShowStringsAndDates)
{
    Person* p = person("Ann", nullptr, RECORD_END(), CDATE{15, 3, 1993});
    Person* never = person("Bob", nullptr, RECORD_END(), CDATE{0, 0, 0});
    setMark(never, "\xfb");  // the check mark of code page 437
    pm::RecordModel* m = widget()->model();
    auto text = [&](Person* r, int c) {
        return m->data(m->indexOf(pm::RecordStore::nodeOf(&r->rc), c)).toString();
    };
    EXPECT_EQ(text(p, 0), QString("Ann"));
    EXPECT_EQ(text(p, 1), QString("Bern"));
    // The locale's short date, with the year whole.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The expected text changes with the default locale alone and nothing is invalidated in
    // between, so the date has to be put into words each time it is asked for.
    EXPECT_EQ(text(p, 2), QString("3/15/1993"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(text(p, 2), QString("15.03.1993"));
    // The default locale belongs to the process and would carry over into later tests.
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(text(never, 2), QString()) << "a date never set is an empty cell";
    Person* impossible = person("Cy", nullptr, RECORD_END(), CDATE{31, 2, 1993});
    // There is no 31 February for a locale to format, so the stored numbers are shown as day,
    // month and year.
    EXPECT_EQ(text(impossible, 2), QString("31/02/1993"));
    EXPECT_EQ(text(never, 3), QString(QChar(0x221A)));
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QString("Name\nof person"));
}

TEST_F(Detail, PanesSplitAtTheLastLeftColumn)
{
    pm::ContainerWidget* w = widget();
    for (int c = 0; c < 4; ++c) {
        // Columns 0 and 1 are hidden on the right, 2 and 3 on the left, so every column shows in
        // exactly one pane.
        EXPECT_EQ(w->leftPane()->isColumnHidden(c), c > 1) << c;
        EXPECT_EQ(w->rightPane()->isColumnHidden(c), c <= 1) << c;
    }
    // One object serves both panes, which is what keeps their selections the same.
    EXPECT_EQ(w->leftPane()->selectionModel(), w->rightPane()->selectionModel());
    EXPECT_EQ(w->leftPane()->width(), 150);
}

TEST_F(Detail, SingleSelectionLostBeforeGained)
{
    Person* a = person("a");
    Person* b = person("b");
    send(CM_SETRECORDEMPHASIS, &a->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    notes.clear();
    send(CM_SETRECORDEMPHASIS, &b->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    // In a single selection, selecting b deselects a, and the owner hears of a first.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].record, &a->rc);
    EXPECT_EQ(notes[1].record, &b->rc);
    EXPECT_FALSE(a->rc.flRecordAttr & CRA_SELECTED);
    EXPECT_EQ(sendP(CM_QUERYRECORDEMPHASIS, RECORD_FIRST(), MPFROMSHORT(CRA_SELECTED)), &b->rc);
}

TEST_F(Detail, RemovingTheSelectedRowSelectsTheNextOne)
{
    person("a");
    Person* b = person("b");
    Person* c = person("c");
    send(CM_SETRECORDEMPHASIS, &b->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    notes.clear();
    PRECORDCORE r = &b->rc;
    // Three rows less one: the answer is how many are left.
    EXPECT_EQ(send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE | CMA_INVALIDATE)), 2u);
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_EMPHASIS}));
    // c moved up into the place of b and takes the selection, with one notice as for any other
    // selection.
    EXPECT_EQ(notes[0].record, &c->rc);
    EXPECT_EQ(sendP(CM_QUERYRECORDEMPHASIS, RECORD_FIRST(), MPFROMSHORT(CRA_SELECTED)), &c->rc);
    EXPECT_EQ(widget()->leftPane()->selectionModel()->selectedRows().size(), 1);
}

TEST_F(Detail, EditorOpensOnlyWhereThereIsTextToWrite)
{
    Person* p = person("Ann");
    struct Case {
        const char* what;
        bool row;
        FIELDINFO* column;
        bool opens;
    } cases[] = {
        {"string cell", true, name, true},
        {"date cell", true, date, false},
        {"read-only cell", true, mark, false},
        {"editable title", false, name, true},
        {"read-only title", false, city, false},
    };
    for (const Case& c : cases) {
        notes.clear();
        EXPECT_EQ(openCell(c.row ? p : nullptr, c.column, CID_LEFTDVWND), c.opens ? TRUE : FALSE) << c.what;
        // A refused edit must not be announced at all; CN_BEGINEDIT comes only when an editor will
        // open.
        EXPECT_EQ(!notes.empty(), c.opens) << c.what;
        send(CM_CLOSEEDIT);
    }
}

TEST_F(Detail, CellEditReallocatesTheFieldAtItsOffset)
{
    Person* p = person("Ann");
    ASSERT_TRUE(openCell(p, city, CID_LEFTDVWND));
    EXPECT_EQ(notes[0].field, city);
    // "Bern" and the closing zero, although the message passed a size of 0.
    EXPECT_EQ(notes[0].cbText, 5u);
    EXPECT_EQ(notes[0].id, CID_LEFTDVWND);
    pmtest::typeText("Zürich");
    send(CM_CLOSEEDIT);
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_REALLOCPSZ, CN_ENDEDIT}));
    EXPECT_EQ(notes[1].cbText, std::strlen("Zürich") + 1);
    EXPECT_STREQ(p->city, "Zürich");
    // The neighbouring field must stay as it was: the new string goes into the slot at the offset
    // of the edited column.
    EXPECT_STREQ(p->name, "Ann");
}

TEST_F(Detail, EscapeAbandonsWithoutRealloc)
{
    Person* p = person("Ann");
    ASSERT_TRUE(openCell(p, name, CID_LEFTDVWND));
    pmtest::typeText("xyz");
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_ENDEDIT}));
    EXPECT_STREQ(p->name, "Ann");
    EXPECT_EQ(widget()->editor(), nullptr);
}

TEST_F(Detail, TitleEditCopiesIntoTheTitleAndKeepsItsLines)
{
    person("Ann");
    ASSERT_TRUE(openCell(nullptr, name, CID_LEFTDVWND));
    EXPECT_EQ(notes[0].record, nullptr);
    EXPECT_EQ(notes[0].text, "Name\nof person");
    EXPECT_EQ(editorText(), QString("Name\nof person"));
    pmtest::typeText("First");
    // In a title Shift+Enter makes a new line; Enter alone commits.
    pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, VK_NEWLINE);
    pmtest::typeText("line");
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);  // Enter commits
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_REALLOCPSZ, CN_ENDEDIT}));
    // Ten characters, the line break among them, and the closing zero make 11.
    EXPECT_EQ(notes[1].cbText, std::strlen("First\nline") + 1);
    EXPECT_STREQ(static_cast<char*>(name->pTitleData), "First\nline");
    EXPECT_EQ(widget()->model()->headerData(0, Qt::Horizontal).toString(), QString("First\nline"));
}

TEST_F(Detail, UnchangedTitleWithCarriageReturnKeepsItsBytes)
{
    // The fixture frees whatever title the column holds at the end, so a replaced one has to be
    // freed here and the new one must come from the heap.
    std::free(name->pTitleData);
    name->pTitleData = strdup("Name\r\nof person");
    // The title was changed behind the container's back, so it has to be told to read it again.
    ASSERT_TRUE(send(CM_INVALIDATEDETAILFIELDINFO));
    ASSERT_TRUE(openCell(nullptr, name, CID_LEFTDVWND));
    send(CM_CLOSEEDIT);
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_ENDEDIT}));
    EXPECT_STREQ(static_cast<char*>(name->pTitleData), "Name\r\nof person");
}

TEST_F(Detail, ColumnsInsertedByTheOwnerWhileAnEditEndsAreNotInsertedTwice)
{
    Person* p = person("Ann");
    auto* extra = static_cast<FIELDINFO*>(sendP(CM_ALLOCDETAILFIELDINFO, MPFROMSHORT(1)));
    ASSERT_NE(extra, nullptr);
    setColumn(extra, "Extra", offsetof(Person, mark), CFA_STRING, 0);
    FIELDINFOINSERT fii{sizeof fii, FIELD_END(), TRUE, 1};
    ASSERT_TRUE(openCell(p, name, CID_LEFTDVWND));
    bool done = false;
    onNote = [&](const Note& n) {
        if (n.code == CN_ENDEDIT && !done) {
            done = true;
            // Runs while the outer insertion is ending the edit: this inner one goes through and
            // brings the count to 5.
            EXPECT_EQ(send(CM_INSERTDETAILFIELDINFO, extra, &fii), 5u);
        }
    };
    // The column was free when this message was sent and is in by the time the edit has ended, so
    // the check has to be made after the edit.
    EXPECT_EQ(send(CM_INSERTDETAILFIELDINFO, extra, &fii), 0u);
    CNRINFO ci{};
    send(CM_QUERYCNRINFO, &ci, MPFROMLONG(sizeof ci));
    EXPECT_EQ(ci.cFields, 5u);
    // Linked in twice, the column would point at itself or at another and the chain would have no
    // end.
    EXPECT_EQ(extra->pNextFieldInfo, nullptr);
}

TEST_F(Detail, FontFromPresentationParameterReachesViewsAndTitles)
{
    char font[] = "20.Courier";
    ASSERT_TRUE(WinSetPresParam(cnr, PP_FONTNAMESIZE, sizeof font, font));
    pmtest::processEvents();
    pm::ContainerWidget* w = widget();
    EXPECT_EQ(QFontInfo(w->leftPane()->font()).pointSize(), 20);
    EXPECT_EQ(w->leftPane()->header()->height(), w->rightPane()->header()->height());
    // The name column's title has two lines, so its header needs room for two in the new font as
    // well.
    EXPECT_GE(w->leftPane()->header()->height(), 2 * QFontMetrics(w->leftPane()->font()).height());
}

TEST_F(Detail, BothHeadersShareTheTallestTitle)
{
    pm::ContainerWidget* w = widget();
    const int left = w->leftPane()->header()->height();
    EXPECT_EQ(left, w->rightPane()->header()->height());
    // The titles on the right have one line each, yet that header is as tall as the two lines on
    // the left require.
    EXPECT_GE(left, 2 * w->fontMetrics().height());
}

// A cell of several lines makes its row taller in both panes, so the rows stay side by
// side whichever pane holds the cell; a row made taller by an edit grows in both.
TEST_F(Detail, MultiLineCellsMakeTheirRowTallerInBothPanes)
{
    pm::ContainerWidget* w = widget();
    Person* one = person("Ann");
    Person* left = person("Bob\nBobby\nRobert");  // three lines in the left pane
    Person* right = person("Carla");
    setMark(right, "a\nb");                    // two in the right
    pmtest::processEvents();
    const auto heights = [&](Person* p) {
        const QModelIndex at = w->model()->indexOf(pm::RecordStore::nodeOf(&p->rc), 0);
        // Each pane is asked about a column it shows, 0 on the left and 3 on the right, as a
        // hidden one has no rectangle.
        return std::make_pair(w->leftPane()->visualRect(at).height(), w->rightPane()->visualRect(at.siblingAtColumn(3)).height());
    };
    const int line = w->leftPane()->fontMetrics().lineSpacing();
    const auto [oneLeft, oneRight] = heights(one);
    EXPECT_EQ(oneLeft, oneRight);
    // Two lines more than a plain row. With a line spacing of 15 and plain rows of 20, both panes
    // give 50.
    EXPECT_EQ(heights(left), std::make_pair(oneLeft + 2 * line, oneLeft + 2 * line));
    EXPECT_EQ(heights(right), std::make_pair(oneLeft + line, oneLeft + line));
    setMark(one, "x\ny\nz\nw");
    RECORDCORE* r = &one->rc;
    // The mark was replaced without the container knowing; the row is measured again because of
    // this message.
    EXPECT_TRUE(send(CM_INVALIDATERECORD, &r, MPFROMSHORT(1)));
    pmtest::processEvents();
    EXPECT_EQ(heights(one), std::make_pair(oneLeft + 3 * line, oneLeft + 3 * line));
}

// The first and last line (y) where two pictures of one size differ, or "size".
std::string differingLines(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return "size";
    int first = -1, last = -1;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<size_t>(a.bytesPerLine())) != 0) {
            if (first < 0)
                first = y;
            last = y;
        }
    return "lines " + std::to_string(first) + " to " + std::to_string(last);
}

// A change draws only the rows it moved: what each pane shows afterwards must be what a
// whole repaint of it draws, or a row would stay drawn as it was.
TEST_F(Detail, PanesShowAfterAddOrRemoveWhatAWholeRepaintDraws)
{
    pm::ContainerWidget* w = widget();
    // Rows that do not fill the pane exactly: scrolled to the end, the first row shown is
    // moved up to the top edge.
    WinSetWindowPos(cnr, HWND_TOP, 0, 0, 420, 293, SWP_SIZE);
    // As many desktops do, the selection of a pane without the focus is drawn in grey.
    QPalette look = w->palette();
    look.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x90, 0x90, 0x90));
    w->setPalette(look);
    std::vector<Person*> people;
    for (int i = 0; i < 40; ++i) {
        people.push_back(person(("Row " + std::to_string(i)).c_str()));
        // Every fourth row is three lines high, so a change moves the rows below it by differing
        // amounts and not by one fixed step.
        if (i % 4 == 1)
            setMark(people.back(), "three\nlines\nhigh");  // in the right pane
    }
    pmtest::processEvents();
    // Takes the pixels from the screen, that is, what the pane has really painted so far, stale
    // rows included.
    auto shown = [](QWidget* pane) {
        QWidget* top = pane->window();
        const QPoint at = pane->mapTo(top, QPoint(0, 0));
        return top->screen()
            ->grabWindow(top->winId(), at.x(), at.y(), pane->width(), pane->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Has the pane paint itself afresh into a picture. Both pictures are brought to one format
    // without transparency, so that the comparison sees colours only.
    auto drawn = [](QWidget* pane) { return pane->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    auto select = [&](Person* p) { send(CM_SETRECORDEMPHASIS, &p->rc, MPFROM2SHORT(TRUE, CRA_SELECTED)); };
    auto remove = [&](Person* p) {
        PRECORDCORE r = &p->rc;
        // people mirrors the rows of the container and must lose the entry too; the steps below
        // pick their rows by position in it.
        people.erase(std::find(people.begin(), people.end(), p));
        EXPECT_NE(send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE)), 0xFFFFFFFFu);
    };
    // The scroll bar counts rows, so its value is the index of the first row shown.
    auto shownFirst = [&] { return people[static_cast<size_t>(w->rightPane()->verticalScrollBar()->value())]; };
    auto insertAfter = [&](Person* after, const char* text) {
        Person* p = person(text, nullptr, &after->rc);
        people.insert(std::find(people.begin(), people.end(), after) + 1, p);
        return p;
    };
    // The steps run in this order on the same container, and each starts from what the one before
    // left behind: a scroll position, a selection or an open edit. They cannot be moved around
    // freely.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"End pressed on a row at the top",
         [&] {
             select(people[1]);
             // The key goes to the focused pane, and End is meant for the left one.
             w->leftPane()->setFocus();
             pmtest::pressKey(AF_VIRTUALKEY, VK_END);
         }},
        {"the last row selected", [&] { select(people.back()); }},
        {"a row added after it, selected and its first cell edited",
         [&] {
             Person* p = insertAfter(people.back(), "Added at the end");
             select(p);
             CNREDITDATA ed{sizeof ed, cnr, &p->rc, name, nullptr, 0, CID_LEFTDVWND};
             EXPECT_TRUE(send(CM_OPENEDIT, &ed));
         }},
        {"the edit closed", [&] { send(CM_CLOSEEDIT); }},
        {"the last row removed at the end", [&] { remove(people.back()); }},
        {"a row added among the rows shown", [&] { insertAfter(people[people.size() - 6], "Added in the middle"); }},
        {"a row of three lines added among them",
         [&] { select(insertAfter(people[people.size() - 4], "Three\nlines\nhigh")); }},
        {"a row removed among the rows shown", [&] { remove(people[people.size() - 5]); }},
        {"the first row shown removed", [&] { remove(shownFirst()); }},
        {"a row added before the first shown", [&] { insertAfter(people[3], "Added above"); }},
        {"a cell edit opened on the selected row",
         [&] {
             Person* p = people[people.size() - 2];
             select(p);
             CNREDITDATA ed{sizeof ed, cnr, &p->rc, city, nullptr, 0, CID_LEFTDVWND};
             EXPECT_TRUE(send(CM_OPENEDIT, &ed));
         }},
        {"the edit closed and a row removed above it",
         [&] {
             send(CM_CLOSEEDIT);
             remove(people[people.size() - 3]);
         }},
        {"the focus gone to the right pane", [&] { w->rightPane()->setFocus(); }},
        {"and back to the left", [&] { w->leftPane()->setFocus(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // Until nothing is left to draw: a layout at the next turn asks for drawing after it.
        for (int turn = 0; turn < 3; ++turn) {
            pmtest::processEvents();
            QCoreApplication::sendPostedEvents();
        }
        // Both panes show the same rows, at the same height.
        EXPECT_EQ(w->leftPane()->verticalScrollBar()->value(), w->rightPane()->verticalScrollBar()->value());
        // The scroll values may agree while one pane is shifted by part of a row, so the position
        // in pixels is compared too.
        EXPECT_EQ(w->leftPane()->rowViewportPosition(0), w->rightPane()->rowViewportPosition(0));
        for (pm::CnrTableView* pane : {w->leftPane(), w->rightPane()}) {
            QImage now = shown(pane);
            QImage whole = drawn(pane);
            // The editor's caret blinks: its box is left out.
            if (QWidget* editor = w->editor(); editor && editor->isVisible() && editor->parentWidget() == pane->viewport()) {
                // The box is measured in the pane's coordinates, which are those of both pictures,
                // and is blacked out in both.
                const QRect box(editor->mapTo(pane, QPoint(0, 0)), editor->size());
                QPainter(&now).fillRect(box, Qt::black);
                QPainter(&whole).fillRect(box, Qt::black);
            }
            EXPECT_TRUE(now == whole) << (pane == w->leftPane() ? "left pane" : "right pane") << " differs in "
                                      << differingLines(now, whole);
        }
    }
}

}  // namespace

namespace {

// Rows after the first widen the columns they need, one row measured at a time; a record the
// owner changed is redrawn and measured on CM_INVALIDATERECORD.
TEST_F(Detail, ColumnsWidenForAddedAndInvalidatedRows)
{
    Person* al = person("Al");
    pmtest::processEvents();
    pm::ContainerWidget* w = widget();
    const int nameWidth = w->leftPane()->columnWidth(0);
    const int cityWidth = w->leftPane()->columnWidth(1);
    person("Bartholomew Fitzgerald-Smythe the Third");
    pmtest::processEvents();
    // The added name is far longer than "Al", so the column must have grown for a row that came
    // later.
    EXPECT_GT(w->leftPane()->columnWidth(0), nameWidth);

    replaceOwned(al->city, "Saint-Germain-en-Laye, Yvelines");
    pm::RecordModel* m = w->model();
    PRECORDCORE r = &al->rc;
    EXPECT_TRUE(send(CM_INVALIDATERECORD, &r, MPFROMSHORT(1)));
    pmtest::processEvents();
    // No row was added here; the column grows because the changed record was measured again.
    EXPECT_GT(w->leftPane()->columnWidth(1), cityWidth);
    EXPECT_EQ(m->data(m->indexOf(pm::RecordStore::nodeOf(r), 1)).toString(), QString("Saint-Germain-en-Laye, Yvelines"));
    PRECORDCORE stranger = nullptr;
    // A count of one without a list is refused, whereas a list with an unknown record in it is
    // accepted.
    EXPECT_FALSE(send(CM_INVALIDATERECORD, nullptr, MPFROMSHORT(1)));
    EXPECT_TRUE(send(CM_INVALIDATERECORD, &stranger, MPFROMSHORT(1))) << "a record not in the container is passed over";
}

}  // namespace

namespace {

// A record with an icon shows it before its first cell in the detail view too; others show none.
TEST_F(Detail, RecordIconsStandBeforeTheFirstCell)
{
    Person* withIcon = person("Ann");
    Person* without = person("Bob");
    withIcon->rc.hptrIcon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 264);
    ASSERT_NE(withIcon->rc.hptrIcon, 0u);
    pm::RecordModel* m = widget()->model();
    auto icon = [&](Person* p, int column) {
        return m->data(m->indexOf(pm::RecordStore::nodeOf(&p->rc), column), Qt::DecorationRole).isValid();
    };
    EXPECT_TRUE(icon(withIcon, 0));
    // The icon belongs to the row and is shown once, in the first column.
    EXPECT_FALSE(icon(withIcon, 1));
    EXPECT_FALSE(icon(without, 0));
}

TEST_F(Detail, BoldColumnsDrawTheirCellsInBold)
{
    Person* p = person("Ann");
    // Set after the column went in and without any message: the model looks at the flag when it is
    // asked for the font.
    city->flData |= CFA_BOLD;
    pm::RecordModel* m = widget()->model();
    const QModelIndex cityCell = m->indexOf(pm::RecordStore::nodeOf(&p->rc), 1);
    const QModelIndex nameCell = m->indexOf(pm::RecordStore::nodeOf(&p->rc), 0);
    EXPECT_TRUE(qvariant_cast<QFont>(m->data(cityCell, Qt::FontRole)).bold());
    EXPECT_FALSE(m->data(nameCell, Qt::FontRole).isValid()) << "other columns keep the view's font";
}

}  // namespace

namespace {

// The owner's look of a row: bold and a mark for attention; bold, a mark and a warning
// colour that stays readable on a light and on a dark base. Selection and icons stay.
TEST_F(Detail, AttentionAndWarningRowsAreBoldMarkedAndWarningsColoured)
{
    Person* plain = person("Ann");
    Person* attention = person("Bob");
    Person* warning = person("Cy");
    attention->rc.flRecordAttr |= CRA_ATTENTION;
    warning->rc.flRecordAttr |= CRA_WARNING;
    pm::RecordModel* m = widget()->model();
    auto cell = [&](Person* p, int column) { return m->indexOf(pm::RecordStore::nodeOf(&p->rc), column); };
    // The weight has to hold for the whole row, so a second column is checked as well.
    for (int column : {0, 1}) {
        EXPECT_FALSE(m->data(cell(plain, column), Qt::FontRole).isValid());
        EXPECT_TRUE(qvariant_cast<QFont>(m->data(cell(attention, column), Qt::FontRole)).bold()) << column;
        EXPECT_TRUE(qvariant_cast<QFont>(m->data(cell(warning, column), Qt::FontRole)).bold()) << column;
        EXPECT_FALSE(m->data(cell(attention, column), Qt::ForegroundRole).isValid()) << "bold alone, not a colour";
    }
    EXPECT_FALSE(m->data(cell(plain, 0), Qt::DecorationRole).isValid());
    EXPECT_TRUE(m->data(cell(attention, 0), Qt::DecorationRole).isValid()) << "a sign besides the weight";
    EXPECT_TRUE(m->data(cell(warning, 0), Qt::DecorationRole).isValid()) << "a sign besides the colour";
    // The sign stands before the first cell only, as an icon does.
    EXPECT_FALSE(m->data(cell(warning, 1), Qt::DecorationRole).isValid());

    // WCAG's contrast ratio of the warning colour against the base, on either palette.
    auto luminance = [](const QColor& c) {
        // Turns a channel between 0 and 1 into linear light, which the weighted sum below needs.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const QPalette saved = QApplication::palette();
    // Two light and two dark bases: a single fixed colour could be readable on one pair and fade
    // into the other.
    for (const QColor& base : {QColor(Qt::white), QColor(0xF0, 0xF0, 0xF0), QColor(0x2A, 0x2A, 0x2A), QColor(Qt::black)}) {
        QPalette p = saved;
        p.setColor(QPalette::Base, base);
        QApplication::setPalette(p);
        // Asked for again after each change of palette, so the model has to choose the colour by
        // the present base.
        const QColor warn = qvariant_cast<QColor>(m->data(cell(warning, 1), Qt::ForegroundRole));
        const double a = luminance(warn) + 0.05, b = luminance(base) + 0.05;
        // The lighter value goes over the darker, so the ratio is at least 1 on either kind of
        // base; black on white gives 1.05 / 0.05 = 21, and 4.5 is the least accepted here.
        EXPECT_GE(std::max(a, b) / std::min(a, b), 4.5) << base.name().toStdString() << " " << warn.name().toStdString();
    }
    // The palette belongs to the application and would otherwise stay black for the tests that
    // follow.
    QApplication::setPalette(saved);
}

}  // namespace
