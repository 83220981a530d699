// The tree view's column: as wide as the widest row that scrolling reaches, through every
// change that shows, hides, adds, renames or removes a row. Qt's own measure of every shown
// row (sizeHintForColumn, which the column used to be fitted with) is the reference.
#include "tests/platform/container_fixture.h"

#include <QHeaderView>

namespace {

using cnrtest::Person;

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
        replaceOwned(p->name, name);
        p->rc.pszTree = p->name;
        PRECORDCORE r = &p->rc;
        send(CM_INVALIDATERECORD, &r, MPFROMSHORT(1));
    }
    void remove(Person* p)
    {
        PRECORDCORE r = &p->rc;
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
    for (int i = 49; i >= 45; --i)
        remove(rows[static_cast<size_t>(i)]);
    pmtest::processEvents();
    EXPECT_LT(column(), full);
    EXPECT_EQ(column(), reference());
    person(("row " + std::string(49, 'm')).c_str(), root);
    pmtest::processEvents();
    EXPECT_EQ(column(), full);
}

TEST_F(NameColumnTest, EveryRecordRemovedAtOnceLeavesNothingCounted)
{
    Person* root = person("a name of some length");
    person("child", root);
    expand(root, true);
    send(CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
    Person* again = person("x");
    pmtest::processEvents();
    EXPECT_EQ(column(), reference());
    EXPECT_NE(again, nullptr);
}

}  // namespace
