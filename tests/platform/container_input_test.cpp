// The container as a person uses it: clicks, keys and the edit gestures, and what the
// owner hears of them.
#include <QHeaderView>
#include <QScrollBar>

#include <QTest>

#include "tests/platform/container_fixture.h"

namespace {

using namespace cnrtest;

// Plays mouse and keyboard gestures on a container and checks the notifications, the record
// attributes and the strings they leave behind. TreeInput works on a small outline, root with a
// and b and a1 under a; DetailInput works on forty rows shown in two panes. Most tests clear notes
// between steps, so that a check sees just the gesture before it, and compare the whole list of
// codes where an extra notification would be wrong. Clicks and most keys go in through pmtest, in
// the window coordinates of the container.
class TreeInput : public CnrTest {
protected:
    void SetUp() override
    {
        CnrTest::SetUp();
        makeContainer(CCS_EXTENDSEL | CCS_AUTOPOSITION, CV_TREE | CV_ICON | CA_TREELINE);
        root = person("root");
        a = person("a", root);
        b = person("b", root);
        a1 = person("a1", a);
        // Only root is opened; a stays closed, so a1 is out of sight until a test expands a.
        send(CM_EXPANDTREE, &root->rc);
        pmtest::processEvents();
    }
    std::vector<std::pair<USHORT, PRECORDCORE>> emphasis() const
    {
        std::vector<std::pair<USHORT, PRECORDCORE>> out;
        for (const Note& n : notes)
            if (n.code == CN_EMPHASIS)
                out.emplace_back(n.code, n.record);
        return out;
    }
    // Reads the record's own attribute, which is what the program looks at, and not the view's
    // selection.
    bool selected(Person* p) const { return p->rc.flRecordAttr & CRA_SELECTED; }
    Person* root = nullptr;
    Person* a = nullptr;
    Person* b = nullptr;
    Person* a1 = nullptr;
};

TEST_F(TreeInput, ClickSelectsAndLostComesBeforeGained)
{
    clickRecord(a);
    ASSERT_EQ(notesOf(CN_EMPHASIS).size(), 1u);
    EXPECT_EQ(notes.back().record, &a->rc);
    EXPECT_TRUE(selected(a));
    notes.clear();
    clickRecord(b);
    auto e = notesOf(CN_EMPHASIS);
    // One notice for a, which loses the selection, and then one for b, which gains it.
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].record, &a->rc);
    EXPECT_EQ(e[1].record, &b->rc);
    EXPECT_FALSE(selected(a));
    EXPECT_TRUE(selected(b));
    EXPECT_TRUE(b->rc.flRecordAttr & CRA_CURSORED);
}

TEST_F(TreeInput, CtrlClickToggles)
{
    clickRecord(a);
    clickRecord(b, 0, 1, pmtest::KC_CTRL);
    EXPECT_TRUE(selected(a));
    EXPECT_TRUE(selected(b));
    notes.clear();
    clickRecord(a, 0, 1, pmtest::KC_CTRL);
    auto e = notesOf(CN_EMPHASIS);
    // b keeps its selection and is not reported again; only the record that changed is.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].record, &a->rc);  // the deselected one is the last the owner hears of
    EXPECT_FALSE(selected(a));
    EXPECT_TRUE(selected(b));
}

TEST_F(TreeInput, KeyboardMovesExpandsAndCollapses)
{
    clickRecord(a);
    notes.clear();
    pmtest::pressKey(AF_VIRTUALKEY, VK_RIGHT);
    EXPECT_TRUE(a->rc.flRecordAttr & CRA_EXPANDED);
    // The whole list is compared: opening a node with Right must not move the selection as well.
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_EXPANDTREE}));
    EXPECT_EQ(notes[0].record, &a->rc);
    notes.clear();
    // With a open the next line is a1, so a loses the selection first and a1 gains it second.
    pmtest::pressKey(AF_VIRTUALKEY, VK_DOWN);
    auto e = notesOf(CN_EMPHASIS);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[1].record, &a1->rc);
    // Goes back to a, so that Left closes a itself; its emphasis notices are cleared below.
    pmtest::pressKey(AF_VIRTUALKEY, VK_UP);
    notes.clear();
    pmtest::pressKey(AF_VIRTUALKEY, VK_LEFT);
    EXPECT_FALSE(a->rc.flRecordAttr & CRA_EXPANDED);
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_COLLAPSETREE}));
}

TEST_F(TreeInput, ClickOnTheBoxTogglesWithoutSelecting)
{
    pm::CnrTreeView* view = widget()->treeView();
    QRect r = view->visualRect(widget()->model()->indexOf(pm::RecordStore::nodeOf(&a->rc)));
    // The box stands in the indentation before the item. With an item starting at 40 and an
    // indentation of 20, the click lands at 30.
    clickAt(view->viewport(), QPoint(r.left() - view->indentation() / 2, r.center().y()));
    EXPECT_TRUE(a->rc.flRecordAttr & CRA_EXPANDED);
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_EXPANDTREE}));
}

TEST_F(TreeInput, EnterAndDoubleClickReportTheRecord)
{
    clickRecord(b);
    notes.clear();
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_ENTER}));
    EXPECT_EQ(notes[0].record, &b->rc);
    // fKey tells the owner how the record was opened: TRUE for the key, FALSE for the double click
    // further down.
    EXPECT_EQ(notes[0].fKey, TRUE);
    notes.clear();
    clickRecord(a, 0, 1, pmtest::KC_NONE, true);
    // Looks at CN_ENTER alone, because the double click also moves the selection from b to a.
    ASSERT_EQ(notesOf(CN_ENTER).size(), 1u);
    EXPECT_EQ(notesOf(CN_ENTER)[0].record, &a->rc);
    EXPECT_EQ(notesOf(CN_ENTER)[0].fKey, FALSE);
    EXPECT_FALSE(a->rc.flRecordAttr & CRA_EXPANDED);  // a double click opens, it does not expand
    notes.clear();
    QWidget* vp = widget()->treeView()->viewport();
    // Five pixels above the lower edge, below the few lines of this outline: a double click on
    // empty space is reported too, with no record.
    clickAt(vp, QPoint(vp->width() / 2, vp->height() - 5), 1, pmtest::KC_NONE, true);
    ASSERT_EQ(notesOf(CN_ENTER).size(), 1u);
    EXPECT_EQ(notesOf(CN_ENTER)[0].record, nullptr);
}

TEST_F(TreeInput, ContextMenuAndHelp)
{
    clickRecord(b, 0, 2);
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_CONTEXTMENU}));  // one gesture, one notification
    EXPECT_EQ(notes[0].record, &b->rc);
    EXPECT_FALSE(selected(b));  // the owner decides whether to select it
    notes.clear();
    QWidget* vp = widget()->treeView()->viewport();
    clickAt(vp, QPoint(vp->width() / 2, vp->height() - 5), 2);
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_CONTEXTMENU}));
    EXPECT_EQ(notes[0].record, nullptr);
    clickRecord(a);
    // From the keyboard the owner finds the pointer at the record, wherever the mouse is.
    pmtest::setPointerPos(1, 1);
    pm::CnrTreeView* view = widget()->treeView();
    QRect r = view->visualRect(widget()->model()->indexOf(pm::RecordStore::nodeOf(&a->rc), 0));
    // The rectangle of a's line on the screen, for checking where the owner finds the pointer.
    const QRect onScreen(view->viewport()->mapToGlobal(r.topLeft()), r.size());
    const LONG screen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // 0 stands for the menu key, which is sent through QTest; the other turn presses Shift+F10.
    for (USHORT key : {VK_F10, USHORT(0)}) {
        notes.clear();
        if (key)
            pmtest::pressKey(AF_VIRTUALKEY | AF_SHIFT, key);
        else
            QTest::keyClick(view, Qt::Key_Menu);
        ASSERT_EQ(codes(), (std::vector<USHORT>{CN_CONTEXTMENU}));
        EXPECT_EQ(notes[0].record, &a->rc);
        // The owner's y counts from the bottom of the screen and Qt's from the top: on a screen
        // 1080 high, 880 becomes 200.
        EXPECT_TRUE(onScreen.contains(QPoint(notes[0].pointer.x, screen - notes[0].pointer.y)))
            << notes[0].pointer.x << "," << notes[0].pointer.y;
    }
    // The pointer is at the record only while the owner is being told; afterwards it is back where
    // the mouse left it.
    POINTL after{};
    WinQueryPointerPos(HWND_DESKTOP, &after);
    EXPECT_EQ(after.x, 1);
    EXPECT_EQ(after.y, 1);
    notes.clear();
    pmtest::pressKey(AF_VIRTUALKEY, VK_F1);
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_HELP}));
    EXPECT_EQ(notes[0].record, &a->rc);
}

TEST_F(TreeInput, AltClickEditsTheNameAndEnterCommitsWithoutEnter)
{
    clickRecord(a);
    notes.clear();
    // a is selected already, so the gesture brings no emphasis notice and CN_BEGINEDIT stands
    // alone.
    clickRecord(a, 0, 1, pmtest::KC_ALT);
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT}));
    ASSERT_NE(widget()->editor(), nullptr);
    EXPECT_TRUE(pm::isTextEditor(widget()->editor()));
    pmtest::typeText("renamed");
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    // No CN_ENTER in the list: the key that commits must not also open the record.
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT, CN_REALLOCPSZ, CN_ENDEDIT}));
    EXPECT_STREQ(a->rc.pszTree, "renamed");
    // The editing keys went to the editor: the selection never moved.
    EXPECT_TRUE(selected(a));
    notes.clear();
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);  // now Enter is the container's again
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_ENTER}));
}

TEST_F(TreeInput, NamesShowAsReadAndEditsKeepTheirEncodingWhileItHoldsThem)
{
    struct Case {
        const char* name;
        const char* before;
        const char* shown;  // UTF-8
        const char* typed;
        const char* after;
    };
    // In the first case the new letter fits code page 437, so é stays the single byte 82. In the
    // second the euro sign does not, so the whole name turns into UTF-8 and é becomes C3 A9.
    const std::vector<Case> cases = {
        {"code page 437", "caf\x82", "café", "s", "caf\x82s"},
        {"code page 437 meets the euro sign", "caf\x82", "café", "\xE2\x82\xAC", "caf\xC3\xA9\xE2\x82\xAC"},
        // Edited, the stray byte becomes the character it showed.
        {"UTF-8 with a stray byte", "na\xC3\xAFve caf\xE9", "naïve café", "s", "na\xC3\xAFve caf\xC3\xA9s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person* p = person(c.before, root);
        QModelIndex index = widget()->model()->indexOf(pm::RecordStore::nodeOf(&p->rc));
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromUtf8(c.shown));
        clickRecord(p);
        clickRecord(p, 0, 1, pmtest::KC_ALT);
        ASSERT_NE(widget()->editor(), nullptr);
        // The editor opens with its text selected. End drops that selection, so the typed
        // character is added to the name and does not replace it.
        pmtest::pressKey(AF_VIRTUALKEY, VK_END);
        pmtest::typeText(c.typed);
        pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
        EXPECT_STREQ(p->rc.pszTree, c.after);
    }
}

TEST_F(TreeInput, ArrowsInTheEditorStayInTheEditor)
{
    clickRecord(a);
    clickRecord(a, 0, 1, pmtest::KC_ALT);
    // Cleared after the editor has opened, so the empty list below speaks for the two arrow keys
    // alone.
    notes.clear();
    pmtest::pressKey(AF_VIRTUALKEY, VK_DOWN);
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(selected(a));
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    // Escape ends the edit without asking for room, and the name keeps its text.
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_ENDEDIT}));
    EXPECT_STREQ(a->rc.pszTree, "a");
}

TEST_F(TreeInput, ClickingElsewhereCommits)
{
    clickRecord(a, 0, 1, pmtest::KC_ALT);
    // The Alt+click comes with nothing selected before it, and still only the edit is reported.
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT}));
    pmtest::typeText("x");
    clickRecord(b);
    EXPECT_STREQ(a->rc.pszTree, "x");
    auto e = notesOf(CN_ENDEDIT);
    // The click elsewhere must end the edit once, not once for the lost focus and again for the
    // click.
    EXPECT_EQ(e.size(), 1u);
}

TEST_F(TreeInput, OwnerRemovingRecordsOnEmphasisLeavesNothingDangling)
{
    // The outline's notifications may delete nodes; the container must look again after each.
    onNote = [&](const Note& n) {
        // b is reported with its attribute set only when it gains the selection, so a is removed
        // in the middle of the change from a to b.
        if (n.code == CN_EMPHASIS && n.record == &b->rc && (b->rc.flRecordAttr & CRA_SELECTED)) {
            onNote = nullptr;
            PRECORDCORE r = &a->rc;
            send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_FREE));
        }
    };
    clickRecord(a);
    clickRecord(b);
    // With a and its child gone, b is the first child of root.
    EXPECT_EQ(sendP(CM_QUERYRECORD, &root->rc, MPFROM2SHORT(CMA_FIRSTCHILD, CMA_ITEMORDER)), &b->rc);
    // From b the line above is now root, and Enter must report that one and no removed record.
    pmtest::pressKey(AF_VIRTUALKEY, VK_UP);
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    EXPECT_EQ(notes.back().code, CN_ENTER);
    EXPECT_EQ(notes.back().record, &root->rc);
}

class DetailInput : public CnrTest {
protected:
    void SetUp() override
    {
        CnrTest::SetUp();
        makeContainer(CCS_SINGLESEL, CV_DETAIL | CA_DETAILSVIEWTITLES);
        makeColumns();
        // More rows than the container can show, so that there is something to scroll.
        for (int i = 0; i < 40; ++i)
            rows.push_back(person(("row " + std::to_string(i)).c_str()));
        pmtest::processEvents();
    }
    void clickTitle(FIELDINFO* f, ULONG keys, bool dbl)
    {
        pm::ContainerWidget* w = widget();
        // Columns 0 and 1 are in the left pane, 2 and 3 in the right; the section is looked up in
        // the header of the pane that shows it.
        int c = f == name ? 0 : f == city ? 1 : f == date ? 2 : 3;
        pm::CnrTableView* pane = c <= 1 ? w->leftPane() : w->rightPane();
        QHeaderView* h = pane->header();
        clickAt(h->viewport(), QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2), 1, keys, dbl);
    }
    std::vector<Person*> rows;
};

TEST_F(DetailInput, TitlesEditOnlyWhenEditable)
{
    clickTitle(city, pmtest::KC_ALT, false);
    EXPECT_TRUE(notes.empty());
    clickTitle(date, pmtest::KC_NONE, true);
    EXPECT_TRUE(notes.empty());
    clickTitle(name, pmtest::KC_ALT, false);
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT}));
    // A null record together with a column means that the title is edited, not a cell.
    EXPECT_EQ(notes[0].record, nullptr);
    EXPECT_EQ(notes[0].field, name);
    // The identity names the pane the edit takes place in.
    EXPECT_EQ(notes[0].id, CID_LEFTDVWND);
    pmtest::pressKey(AF_VIRTUALKEY, VK_ESC);
    notes.clear();
    clickTitle(name, pmtest::KC_NONE, true);  // where the desktop takes Alt+click
    EXPECT_EQ(codes(), (std::vector<USHORT>{CN_BEGINEDIT}));
}

TEST_F(DetailInput, CellGestureOnlyOnEditableStrings)
{
    clickRecord(rows[2], 2, 1, pmtest::KC_ALT);  // a date
    clickRecord(rows[2], 3, 1, pmtest::KC_ALT);  // read only
    EXPECT_TRUE(notesOf(CN_BEGINEDIT).empty());
    clickRecord(rows[2], 1, 1, pmtest::KC_ALT);
    ASSERT_EQ(notesOf(CN_BEGINEDIT).size(), 1u);
    EXPECT_EQ(notesOf(CN_BEGINEDIT)[0].field, city);
    pmtest::typeText("Basel");
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    EXPECT_STREQ(rows[2]->city, "Basel");
    // Enter went to the editor and committed the cell; the row was not opened.
    EXPECT_TRUE(notesOf(CN_ENTER).empty());
}

TEST_F(DetailInput, ACellLongerThanALineEditorHoldsOpensWhole)
{
    // Another program may have stored more than the editor lets a person type.
    const std::string longText(40000, 'w');
    Person* p = person("long", nullptr, RECORD_FIRST(), CDATE{15, 3, 1993}, longText.c_str());
    pmtest::processEvents();
    // The size counts the closing zero, so it is 40001 here. The text is longer than the 32767
    // characters a QLineEdit takes by default.
    CNREDITDATA ed{sizeof ed, cnr, &p->rc, city, &p->city, ULONG(longText.size() + 1), CID_LEFTDVWND};
    ASSERT_TRUE(send(CM_OPENEDIT, &ed));
    pmtest::pressKey(AF_VIRTUALKEY, VK_END);
    pmtest::pressKey(AF_VIRTUALKEY, VK_BACKSPACE);
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    const std::string after(p->city);
    // Had the text been cut on opening, the result would be far shorter than the 39999 characters
    // left after one Backspace.
    EXPECT_EQ(after.size(), longText.size() - 1);
    // All characters are alike, so dropping the first gives the same text as dropping the last.
    // Comparing inside EXPECT_TRUE keeps a failure from printing both strings.
    EXPECT_TRUE(after == longText.substr(1));
}

TEST_F(DetailInput, OneSelectionAndOneScrollForBothPanes)
{
    pm::ContainerWidget* w = widget();
    clickRecord(rows[3], 2);  // in the right pane
    EXPECT_TRUE(rows[3]->rc.flRecordAttr & CRA_SELECTED);
    // Clicked on the right, selected on the left: a row is selected in both panes at once.
    EXPECT_TRUE(w->leftPane()->selectionModel()->isRowSelected(3, QModelIndex()));
    clickRecord(rows[5], 0);  // in the left pane
    EXPECT_FALSE(rows[3]->rc.flRecordAttr & CRA_SELECTED);
    EXPECT_TRUE(rows[5]->rc.flRecordAttr & CRA_SELECTED);
    w->rightPane()->verticalScrollBar()->setValue(10);
    EXPECT_EQ(w->leftPane()->verticalScrollBar()->value(), 10);
    // Enter reports the selected row; double click on a row too.
    notes.clear();
    pmtest::pressKey(AF_VIRTUALKEY, VK_NEWLINE);
    ASSERT_EQ(codes(), (std::vector<USHORT>{CN_ENTER}));
    // The row reported is the selected one, although the panes have been scrolled since.
    EXPECT_EQ(notes[0].record, &rows[5]->rc);
}

TEST_F(DetailInput, DraggedSplitBarIsReported)
{
    pm::ContainerWidget* w = widget();
    // The panes are children of the splitter, and handle 1 is the bar between the first and the
    // second.
    auto* splitter = static_cast<QSplitter*>(w->leftPane()->parentWidget());
    QSplitterHandle* handle = splitter->handle(1);
    // A drag of the bar, as the splitter reports it.
    QPoint from(handle->width() / 2, handle->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(handle, &press);
    // 60 pixels to the right takes the bar from 150, where makeColumns put it, to 210.
    QPoint to = from + QPoint(60, 0);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    pmtest::processEvents();
    CNRINFO ci{};
    send(CM_QUERYCNRINFO, &ci, MPFROMLONG(sizeof ci));
    EXPECT_EQ(ci.xVertSplitbar, 210);
    EXPECT_EQ(w->leftPane()->width(), 210);
    // Resizing the container keeps the bar where it was put.
    WinSetWindowPos(cnr, HWND_TOP, 0, 0, 380, 260, SWP_SIZE);
    pmtest::processEvents();
    // The container shrank from 420 to 380, and the right pane alone gives up the room.
    EXPECT_EQ(w->leftPane()->width(), 210);
}

}  // namespace
