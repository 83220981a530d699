// The tree view's column: as wide as the widest row that scrolling reaches, through every
// change that shows, hides, adds, renames or removes a row. Qt's own measure of every shown
// row (sizeHintForColumn, which the column used to be fitted with) is the reference.
#include "tests/platform/container_fixture.h"

#include <QHeaderView>
#include <random>

#include "platform/container/container_names.h"

namespace {

using cnrtest::Person;

// Drives a real container window in tree view and compares the width its column has (column) with
// the width Qt works out from every shown row (reference). The helpers change the tree through
// container messages, as a program would. Removed records are kept in a list and freed only at the
// end.
class NameColumnTest : public cnrtest::CnrTest {
protected:
    void SetUp() override
    {
        CnrTest::SetUp();
        makeContainer(CCS_EXTENDSEL, CV_TREE | CV_ICON | CA_TREELINE);
    }
    int column() const { return widget()->treeView()->columnWidth(0); }
    int reference() const { return widget()->treeView()->sizeHintForColumn(0); }
    void expand(Person* p, bool on) { send(on ? CM_EXPANDTREE : CM_COLLAPSETREE, &p->rc); }
    void rename(Person* p, const char* name)
    {
        // pszTree is a second pointer to the name, so it is set again once the string is replaced
        // and before the container hears that the record changed.
        replaceOwned(p->name, name);
        p->rc.pszTree = p->name;
        PRECORDCORE r = &p->rc;
        send(CM_INVALIDATERECORD, &r, MPFROMSHORT(1));
    }
    void remove(Person* p)
    {
        PRECORDCORE r = &p->rc;
        // Without CMA_FREE the record leaves the tree but its memory stays allocated, so it is
        // noted for TearDown to free.
        send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, CMA_INVALIDATE));
        removed.push_back(p);
    }
    void TearDown() override
    {
        // Their strings are the fixture's to free.
        for (Person* p : removed) {
            PRECORDCORE r = &p->rc;
            send(CM_FREERECORD, &r, MPFROMSHORT(1));
        }
        CnrTest::TearDown();
    }
    std::vector<Person*> removed;
};

// One tree is carried through all the steps, each starting from what the one before left, so
// moving or dropping a step changes what the later ones test.
TEST_F(NameColumnTest, FollowsTheWidestShownRowThroughEveryChange)
{
    const std::string longName(80, 'W');
    Person* root = person("root");
    Person* book = person("book", root);
    Person* deep = person("chapter", book);
    Person* page = person(longName.c_str(), deep);  // under two closed parents
    Person* other = person("other", root);
    expand(root, true);
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"a long name under closed parents does not count", [] {}},
        {"opening its parents shows it", [&] { expand(book, true); expand(deep, true); }},
        {"closing one above hides it again", [&] { expand(book, false); }},
        {"renamed while hidden, it counts as renamed when shown", [&] { rename(page, "short"); expand(book, true); }},
        {"a rename that widens", [&] { rename(other, longName.c_str()); }},
        {"a rename that narrows", [&] { rename(other, "o"); }},
        {"an added row that is widest", [&] { person((longName + "X").c_str(), deep); }},
        {"the root closed: one row", [&] { expand(root, false); }},
        {"the root open again", [&] { expand(root, true); }},
        {"the widest subtree removed", [&] { remove(book); }},
        {"icons off", [&] {
             // Only flWindowAttr is filled in, and CMA_FLWINDOWATTR names that field as the one to
             // take over.
             CNRINFO ci{};
             ci.flWindowAttr = CV_TREE | CV_TEXT | CA_TREELINE;
             send(CM_SETCNRINFO, &ci, MPFROMLONG(CMA_FLWINDOWATTR));
         }},
        {"a larger font", [&] {
             char font[] = "20.Courier";
             WinSetPresParam(cnr, PP_FONTNAMESIZE, sizeof font, font);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // Anything the change left in the event queue is done before the widths are compared.
        pmtest::processEvents();
        EXPECT_EQ(column(), reference());
    }
}

// The keyboard opens and closes rows through Qt, not through the container's messages.
TEST_F(NameColumnTest, KeysThatOpenAndCloseRowsMoveTheColumnToo)
{
    Person* root = person("root");
    Person* book = person("book", root);
    person(std::string(60, 'W').c_str(), book);
    // The keys act on the record with the cursor, so the root is given it, and the window the
    // focus, before the first key is sent.
    send(CM_SETRECORDEMPHASIS, &root->rc, MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    WinSetFocus(HWND_DESKTOP, cnr);
    pmtest::processEvents();
    const int closed = column();
    pmtest::pressKey(AF_CHAR, '*');  // everything below opened
    EXPECT_GT(column(), closed);
    EXPECT_EQ(column(), reference());
    pmtest::pressKey(AF_VIRTUALKEY, VK_LEFT);  // the root closed
    EXPECT_EQ(column(), closed);
    pmtest::pressKey(AF_VIRTUALKEY, VK_RIGHT);
    EXPECT_EQ(column(), reference());
    EXPECT_GT(column(), closed);
}

// The names have from 0 to 49 letters m, so each row is wider than the one before and the widest
// is known at every point.
TEST_F(NameColumnTest, ShrinksWhenTheWidestOfManyGoesAndGrowsBackWithIt)
{
    Person* root = person("root");
    std::vector<Person*> rows;
    for (int i = 0; i < 50; ++i)
        rows.push_back(person(("row " + std::string(static_cast<size_t>(i), 'm')).c_str(), root));
    expand(root, true);
    pmtest::processEvents();
    const int full = column();
    EXPECT_EQ(full, reference());
    // The five widest go, the widest first, so the figure has to move on each time; the row with
    // 44 letters m is the widest left.
    for (int i = 49; i >= 45; --i)
        remove(rows[static_cast<size_t>(i)]);
    pmtest::processEvents();
    EXPECT_LT(column(), full);
    EXPECT_EQ(column(), reference());
    // The same text as the widest row removed, so the column must return to exactly its first
    // width, not merely grow.
    person(("row " + std::string(49, 'm')).c_str(), root);
    pmtest::processEvents();
    EXPECT_EQ(column(), full);
}

TEST_F(NameColumnTest, EveryRecordRemovedAtOnceLeavesNothingCounted)
{
    // Both names are longer than the "x" added later, so a width still counted from either would
    // leave the column wider than Qt's figure.
    Person* root = person("a name of some length");
    person("child", root);
    expand(root, true);
    // A count of 0 with no array stands for every record. CMA_FREE gives their memory back too, so
    // root must not be used below.
    send(CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
    Person* again = person("x");
    pmtest::processEvents();
    EXPECT_EQ(column(), reference());
    EXPECT_NE(again, nullptr);
}

// The same figures on the record tree alone, against every shown row counted afresh: a
// name is as wide as its letters times the font's size, and each measure is written down.
class NameFigures : public ::testing::Test {
protected:
    // rc must come first, because record pointers and Row pointers are cast into each other. The
    // rest of the row lies in the extra bytes the store allocates behind each record.
    struct Row {
        RECORDCORE rc;
        char name[256];
        int measures;  // since the name or the font last changed
    };
    static constexpr int kIndent = 20;

    Row* rowOf(pm::RecordNode* n) { return reinterpret_cast<Row*>(pm::RecordStore::recordOf(n)); }
    pm::RecordNode* node(Row* r) { return pm::RecordStore::nodeOf(&r->rc); }
    // Makes a chain of copies, fills in each name, inserts the chain as one run at the end of the
    // parent's children, then reports all its nodes to names in one call. Only the first row is
    // returned; the others are reached through preccNextRecord.
    Row* add(const std::string& name, Row* parent = nullptr, int copies = 1)
    {
        auto* first = reinterpret_cast<Row*>(store.allocate(sizeof(Row) - sizeof(RECORDCORE), copies));
        for (PRECORDCORE r = &first->rc; r; r = r->preccNextRecord) {
            std::snprintf(reinterpret_cast<Row*>(r)->name, sizeof Row::name, "%s", name.c_str());
            r->pszTree = reinterpret_cast<Row*>(r)->name;
        }
        RECORDINSERT ri{sizeof(RECORDINSERT), RECORD_END(), parent ? &parent->rc : nullptr, TRUE, CMA_TOP,
                        static_cast<ULONG>(copies)};
        EXPECT_TRUE(store.insert(&first->rc, ri));
        std::vector<pm::RecordNode*> in;
        for (PRECORDCORE r = &first->rc; r; r = r->preccNextRecord) {
            reinterpret_cast<Row*>(r)->measures = 0;
            in.push_back(pm::RecordStore::nodeOf(r));
        }
        names.inserted(in);
        return first;
    }
    // names.removing is called while the node is still in the tree. store.remove then frees the
    // records with their subtrees, and names.removed comes last, when the tree has its new shape.
    // Row pointers to them are dead afterwards.
    void remove(const std::vector<Row*>& rows)
    {
        std::vector<pm::RecordNode*> nodes;
        for (Row* r : rows) {
            nodes.push_back(node(r));
            names.removing(node(r));
        }
        store.remove(nodes, true);
        names.removed();
    }
    // The flag is written before names is told, and names hears only of a real change, so opening
    // an open row does nothing.
    void setOpen(Row* r, bool on)
    {
        const bool was = (r->rc.flRecordAttr & CRA_EXPANDED) != 0;
        r->rc.flRecordAttr = on ? r->rc.flRecordAttr | CRA_EXPANDED : r->rc.flRecordAttr & ~CRA_EXPANDED;
        if (was != on)
            names.expandedChanged(node(r), on);
    }
    void rename(Row* r, const std::string& name)
    {
        std::snprintf(r->name, sizeof r->name, "%s", name.c_str());
        // Cleared before names.changed, which may measure the new name at once; a reset after it
        // would lose that measure.
        r->measures = 0;
        names.changed(node(r));
    }
    void newFont(int size)
    {
        // The size changes first because the measuring function reads letter. Counts are cleared
        // for hidden rows too, since each may be measured once more when it shows.
        letter = size;
        for (pm::RecordNode* n = first(); n; n = store.nextPreorder(n))
            rowOf(n)->measures = 0;
        names.rebuild(kIndent, true);
    }
    pm::RecordNode* first() { return store.root()->kids.count ? store.root()->kids.at(0) : nullptr; }
    // Every shown row, measured here.
    int expected()
    {
        int widest = 0;
        // Each entry is an open parent and its level, the store's root at 0. The row "root" alone
        // gives 20 + 4 * 7 = 48; once it is open, its child "book" gives 40 + 28 = 68.
        std::vector<std::pair<pm::RecordNode*, int>> stack{{store.root(), 0}};
        while (!stack.empty()) {
            auto [p, level] = stack.back();
            stack.pop_back();
            for (uint32_t i = 0; i < p->kids.count; ++i) {
                pm::RecordNode* c = p->kids.at(i);
                widest = std::max(widest, kIndent * (level + 1) + letter * static_cast<int>(std::strlen(rowOf(c)->name)));
                if (rowOf(c)->rc.flRecordAttr & CRA_EXPANDED)
                    stack.push_back({c, level + 1});
            }
        }
        return widest;
    }
    // The column's width is right, and no name was measured twice.
    void check()
    {
        EXPECT_EQ(names.width(), expected());
        for (pm::RecordNode* n = first(); n; n = store.nextPreorder(n))
            ASSERT_LE(rowOf(n)->measures, 1) << rowOf(n)->name;
    }

    int letter = 7;
    pm::RecordStore store;
    // Declared after letter and store, which it uses: members are built in order of declaration.
    // Every call is counted here, which is what check relies on.
    pm::NameColumn names{store, [this](pm::RecordNode* n) {
                             ++rowOf(n)->measures;
                             return letter * static_cast<int>(std::strlen(rowOf(n)->name));
                         }};
};

TEST_F(NameFigures, FollowTheWidestShownRowThroughEveryChange)
{
    names.rebuild(kIndent, true);
    // A name wider than every row shown now, at any level.
    auto widest = [&] { return std::string(static_cast<size_t>(expected() / letter + 1), 'w'); };
    Row* root = add("root");
    Row* book = add("book", root);
    Row* chapter = add("chapter", book);
    Row* page = add(std::string(60, 'p'), chapter);
    Row* shelf = add("shelf", root);
    add("item", shelf, 200);  // a parent of many children
    Row* wide = add(std::string(50, 'w'), shelf);
    Row* next = add(std::string(45, 'x'), shelf);
    Row* small = add("small", root);
    Row* chain = add("link", root);
    Row* link = chain;
    Row* middle = nullptr;
    // Each link hangs under the one before, and its parent is opened, except that chain itself
    // stays closed. Opening chain later thus shows all 40 links at once.
    for (int i = 0; i < 40; ++i) {
        link = add("link", link);
        middle = i == 20 ? link : middle;
        if (i > 0)
            setOpen(rowOf(node(link)->parent), true);
    }
    // At level 42 the indent is 840 and 30 letters add 210, 1050 in all. Cut to one letter later
    // it is 847, and the link above, 820 + 28 = 848, becomes the widest.
    rename(link, std::string(30, 'l'));
    Row* empty = nullptr;
    auto item = [&](uint32_t i) { return rowOf(node(shelf)->kids.at(i)); };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // widest() is worked out as its step runs, against the rows shown then: with the root row
    // alone, 48 / 7 + 1 = 7 letters, which is 49 before any indent.
    const std::vector<Step> steps = {
        {"the widest row inside a closed child does not count", [&] { setOpen(root, true); }},
        {"nor with its parent open and itself closed", [&] { setOpen(book, true); }},
        {"opening the last closed parent shows it", [&] { setOpen(chapter, true); }},
        {"closing the parent above hides it, the inner stays open", [&] { setOpen(book, false); }},
        {"opening it again shows it, measured once", [&] { setOpen(book, true); }},
        {"a row added below a closed one", [&] { setOpen(book, false); add(widest(), chapter); }},
        {"shown when the closed one opens", [&] { setOpen(book, true); }},
        {"hidden again", [&] { setOpen(book, false); }},
        {"a parent of many opened", [&] { setOpen(shelf, true); }},
        {"its widest removed: the next widest", [&] { remove({wide}); }},
        {"a rename makes a row the widest", [&] { rename(small, widest()); }},
        {"a rename makes it no longer the widest", [&] { rename(small, "s"); }},
        {"a rename among many makes one the widest", [&] { rename(item(5), widest()); }},
        {"and no longer", [&] { rename(item(5), "i"); }},
        {"renamed while hidden", [&] { rename(page, widest()); }},
        {"it shows with its new name", [&] { setOpen(book, true); }},
        {"hidden once more", [&] { setOpen(book, false); }},
        {"a chain opened: its deep end is widest", [&] { setOpen(chain, true); }},
        {"the chain closed in its middle", [&] { setOpen(middle, false); }},
        {"and open again", [&] { setOpen(middle, true); }},
        {"its deep end renamed narrower", [&] { rename(link, "l"); }},
        {"the chain closed", [&] { setOpen(chain, false); }},
        {"an open parent's only child, the widest, removed: the parent closes", [&] {
             // Losing its last child clears CRA_EXPANDED on small inside store.remove, with no
             // call to expandedChanged, so names has to cope with a parent that closes on its own.
             Row* only = add(widest(), small);
             setOpen(small, true);
             remove({only});
         }},
        {"the first child under an open parent without children", [&] {
             empty = add("empty", root);
             setOpen(empty, true);
             add(widest(), empty);
         }},
        {"several removed at once under several parents, the widest among them", [&] {
             rename(item(3), widest());
             remove({next, item(3), rowOf(node(empty)->kids.at(0)), chapter});
         }},
        {"a larger font: every shown name measured once more", [&] { newFont(9); }},
        {"the chain opened and removed with its open subtree", [&] {
             setOpen(chain, true);
             remove({chain});
         }},
        {"a parent of many removed", [&] { remove({shelf}); }},
        {"everything closed", [&] { setOpen(root, false); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        check();
    }
}

// Adds, removes, renames, opens and closes at random in a tree with parents of one, a few and
// many children, the figure checked after each against every shown row.
TEST_F(NameFigures, StayRightThroughChangesAtRandom)
{
    names.rebuild(kIndent, true);
    std::mt19937 random(27);
    // Gives 0 to n - 1. n must not be 0, as n - 1 would wrap round to the largest size_t; rows is
    // therefore refilled whenever it runs empty.
    auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    std::vector<Row*> rows;
    auto name = [&] { return std::string(1 + below(30), 'n'); };
    rows.push_back(add("top"));
    for (int i = 0; i < 5000; ++i) {
        SCOPED_TRACE(i);
        // Out of 20 draws, 0 to 6 add, 7 to 11 open or close, 12 to 15 rename and 16 to 19 remove.
        // Below 10 rows it adds whatever is drawn; with 10 to 30 rows a draw to remove changes
        // nothing.
        const size_t what = below(20);
        Row* r = rows[below(rows.size())];
        if (what < 7 || rows.size() < 10) {
            // Now and then many at once under one parent.
            Row* added = add(name(), r, what == 0 ? 70 : 1);
            for (PRECORDCORE c = &added->rc; c; c = c->preccNextRecord)
                rows.push_back(reinterpret_cast<Row*>(c));
        } else if (what < 12) {
            setOpen(r, !(r->rc.flRecordAttr & CRA_EXPANDED));
        } else if (what < 16) {
            rename(r, name());
        } else if (rows.size() > 30) {
            // One record, or two that need not share a parent, with their subtrees.
            std::vector<Row*> going{r};
            // Only a draw of 19 takes a second row. It may lie inside the first one's subtree, so
            // one call can name a record and its own descendant.
            if (Row* other = rows[below(rows.size())]; what == 19 && other != r)
                going.push_back(other);
            remove(going);
            // The removal freed whole subtrees whose pointers are still in rows, so the list is
            // built again from the tree.
            rows.clear();
            for (pm::RecordNode* n = first(); n; n = store.nextPreorder(n))
                rows.push_back(rowOf(n));
            if (rows.empty())
                rows.push_back(add("top"));
        }
        if (i % 1000 == 999)
            newFont(letter + 1);
        check();
        // A failed ASSERT in check leaves only check, so the loop is stopped here at the first bad
        // change.
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
