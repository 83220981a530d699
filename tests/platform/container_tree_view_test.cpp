// The tree view's list of shown rows is changed in place on each insertion, removal,
// expansion, collapse and sort: after each, it must be what a walk of the records through
// the open rows gives, and a row's place on the screen must follow from its place in it.
#include <QApplication>
#include <QTest>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/container_fixture.h"

namespace {

using cnrtest::Person;

SHORT byName(PRECORDCORE p1, PRECORDCORE p2, PVOID storage)
{
    const int r = std::strcmp(p1->pszTree, p2->pszTree);
    return static_cast<SHORT>(*static_cast<ULONG*>(storage) == 2 ? -r : r);
}

class TreeViewRows : public cnrtest::CnrTest {
protected:
    void SetUp() override
    {
        CnrTest::SetUp();
        makeContainer(CCS_EXTENDSEL, CV_TREE | CV_ICON | CA_TREELINE);
    }
    pm::CnrTreeView* view() const { return widget()->treeView(); }
    void expand(Person* p, bool on) { send(on ? CM_EXPANDTREE : CM_COLLAPSETREE, &p->rc); }
    void remove(Person* p, bool freeIt = true)
    {
        PRECORDCORE r = &p->rc;
        send(CM_REMOVERECORD, &r, MPFROM2SHORT(1, freeIt ? CMA_FREE : 0));
    }
    void insert(Person* p, Person* parent, PRECORDCORE order = RECORD_END())
    {
        RECORDINSERT ri{sizeof ri, order, parent ? &parent->rc : nullptr, TRUE, CMA_TOP, 1};
        send(CM_INSERTRECORD, &p->rc, &ri);
    }
    // The names a walk of the model shows, descending where the view has a row open.
    std::vector<std::string> walked() const
    {
        std::vector<std::string> out;
        const QAbstractItemModel* m = widget()->model();
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                out.push_back(m->data(i).toString().toStdString());
                if (view()->isExpanded(i))
                    walk(i);
            }
        };
        walk(QModelIndex());
        return out;
    }
    std::vector<std::string> listed() const
    {
        std::vector<std::string> out;
        for (int r = 0; r < view()->shownRows(); ++r)
            out.push_back(view()->shownIndex(r).data().toString().toStdString());
        return out;
    }
};

TEST_F(TreeViewRows, FollowEveryChangeOfTheRecords)
{
    Person* root = person("root");
    Person* a = person("a", root);
    Person* b = person("b", root);
    Person* b1 = person("b1", b);
    Person* b2 = person("b2", b);
    Person* deep = person("b2x", b2);
    person("c", root);
    Person* spare = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"all closed", [] {}},
        {"the root opened", [&] { expand(root, true); }},
        {"a child opened shows its children between its siblings", [&] { expand(b, true); }},
        {"a grandchild opened", [&] { expand(b2, true); }},
        {"a row added first under an open parent", [&] { person("b0", b, RECORD_FIRST()); }},
        {"a row added after one with open descendants", [&] { person("bb", root, &b->rc); }},
        {"a row added under a closed parent shows nothing", [&] { person("a1", a); }},
        {"a row added last at the top level", [&] { person("top2"); }},
        {"the middle parent closed hides its open descendants", [&] { expand(b, false); }},
        {"and opened again shows them as they were", [&] { expand(b, true); }},
        {"a row inside removed", [&] { remove(b1); }},
        {"a subtree with open rows removed", [&] {
             spare = b2;
             remove(b2, false);
         }},
        {"put back, it comes back closed", [&] { insert(spare, b); }},
        {"and opened", [&] { expand(spare, true); }},
        {"sorted backwards", [&] {
             ULONG descending = 2;
             send(CM_SORTRECORD, reinterpret_cast<MPARAM>(&byName), &descending);
         }},
        {"the last of a parent's children removed", [&] { remove(deep); }},
        {"the root closed", [&] { expand(root, false); }},
    };
    const int h = view()->visualRect(view()->shownIndex(0)).height();
    ASSERT_GT(h, 0);
    for (const Step& s : steps) {
        s.change();
        pmtest::processEvents();
        ASSERT_EQ(listed(), walked()) << s.what;
        // Each row stands a row height below the one before, and is found where it stands.
        for (int r = 0; r < view()->shownRows(); ++r) {
            const QRect at = view()->visualRect(view()->shownIndex(r));
            EXPECT_EQ(at.top(), r * h) << s.what << ", row " << r;
            EXPECT_EQ(view()->indexAt(QPoint(at.left() + 2, at.center().y())), view()->shownIndex(r)) << s.what;
        }
    }
}

TEST_F(TreeViewRows, TypingGoesToTheNextShownRowThatStartsSo)
{
    Person* root = person("root");
    person("apple", root);
    Person* book = person("banana", root);
    person("berry", book);
    person("blue", root);
    person("cherry", root);
    expand(root, true);
    expand(book, true);
    send(CM_SETRECORDEMPHASIS, &root->rc, MPFROM2SHORT(TRUE, CRA_SELECTED | CRA_CURSORED));
    pmtest::processEvents();
    auto cursored = [&] { return view()->currentIndex().data().toString().toStdString(); };
    struct Case {
        const char* keys;
        const char* lands;
    };
    // Each line typed in one go; the lines far apart in time.
    const Case cases[] = {
        {"b", "banana"},
        {"bb", "blue"},    // the same letter again steps on, through the open book's child
        {"c", "cherry"},
        {"bl", "blue"},    // letters typed together read as one word
        {"zz", "blue"},    // nothing so: the cursor stays
    };
    for (const Case& c : cases) {
        QTest::keyClicks(view(), QString::fromLatin1(c.keys));
        EXPECT_EQ(cursored(), c.lands) << c.keys;
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
    }
}

// Right to left, the lines and boxes stand on the right, the mirror image pixel for pixel of
// what they are left to right, and a press on a mirrored box opens its row.
TEST_F(TreeViewRows, BranchesAreMirroredRightToLeft)
{
    Person* root = person("root");
    Person* a = person("a", root);
    person("a1", a);
    Person* b = person("b", root);
    person("b1", b);
    person("c", root);
    expand(root, true);
    expand(b, true);
    pmtest::processEvents();
    std::vector<QRect> rows;
    for (int r = 0; r < view()->shownRows(); ++r)
        rows.push_back(view()->visualRect(view()->shownIndex(r)));
    const QImage ltr = view()->viewport()->grab().toImage();
    view()->setLayoutDirection(Qt::RightToLeft);
    pmtest::processEvents();
    const QImage rtl = view()->viewport()->grab().toImage();
    ASSERT_EQ(ltr.size(), rtl.size());
    const int w = ltr.width();
    int drawn = 0;
    for (const QRect& row : rows) {
        for (int y = row.top(); y <= row.bottom() && y < ltr.height(); ++y)
            for (int x = 0; x < row.left(); ++x) {
                ASSERT_EQ(ltr.pixel(x, y), rtl.pixel(w - 1 - x, y)) << "x " << x << ", y " << y;
                drawn += ltr.pixel(x, y) != ltr.pixel(0, 0);
            }
    }
    EXPECT_GT(drawn, 0);  // there were lines and boxes to compare

    const QRect aRow = rows[1];
    const int indent = view()->indentation();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(w - 1 - (aRow.left() - indent / 2), aRow.center().y()));
    EXPECT_TRUE(view()->isExpanded(widget()->model()->indexOf(pm::RecordStore::nodeOf(&a->rc))));
}

}  // namespace
