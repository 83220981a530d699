// Pictures of a tree view and of a split detail view, to be looked at by a person: written
// only when PM_SCREENSHOT_DIR names a folder.
#include <QPixmap>

#include "platform/pmres.h"

#include "tests/platform/container_fixture.h"

namespace {

using namespace cnrtest;

// Fixture that saves a PNG of the container. Without the folder the tests are skipped rather than
// failed.
class Look : public CnrTest {
protected:
    void SetUp() override
    {
        dir = qEnvironmentVariable("PM_SCREENSHOT_DIR");
        if (dir.isEmpty())
            GTEST_SKIP() << "PM_SCREENSHOT_DIR not set";
        // Reached only when a folder is named. GTEST_SKIP returns from SetUp before this call, and
        // googletest then leaves out the test body.
        CnrTest::SetUp();
    }
    void save(const char* file)
    {
        // Pending layout and paint events have to run first, or the picture could show a half laid
        // out view.
        pmtest::processEvents();
        QPixmap shot = widget()->grab();
        // QPixmap::save creates no folder, so the one named must exist. The extension in the file
        // name picks the format.
        ASSERT_TRUE(shot.save(dir + "/" + file));
    }
    QString dir;
};

TEST_F(Look, TreeWithLinesIconsAndAnEdit)
{
    static const char* const xpm[] = {"12 12 3 1", ". c None", "x c #2060c0", "o c #f0d040",
                                      "............", ".xxxxxxxxxx.", ".xooooooooo.", ".xooooooooo.",
                                      ".xooooooooo.", ".xooooooooo.", ".xooooooooo.", ".xooooooooo.",
                                      ".xooooooooo.", ".xooooooooo.", ".xxxxxxxxxx.", "............"};
    PmAddIconResource(9902, xpm);
    makeContainer(CCS_EXTENDSEL, CV_TREE | CV_ICON | CA_TREELINE);
    HPTR icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 9902);
    Person* root = person("My tessary");
    Person* book = person("Book of days", root);
    person("Chapter one", book);
    Person* two = person("Chapter two", book);
    person("Section", two);
    person("Addresses", root);
    person("To do", root);
    person("caf\x82 (code page 437)", root);
    // CMA_NEXT goes from sibling to sibling, and root is the only top-level record, so this walk
    // gives an icon to root alone.
    for (Person* p = root; p;
         p = reinterpret_cast<Person*>(sendP(CM_QUERYRECORD, p, MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))
        p->rc.hptrIcon = icon;
    // Book gets its icon here. The chapters stay without one, so the picture shows both kinds of
    // record.
    root->rc.hptrIcon = book->rc.hptrIcon = icon;
    send(CM_EXPANDTREE, &root->rc);
    send(CM_EXPANDTREE, &book->rc);
    send(CM_SETRECORDEMPHASIS, &book->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    save("container_tree.png");
}

TEST_F(Look, SplitDetailWithTitlesAndDates)
{
    makeContainer(CCS_SINGLESEL, CV_DETAIL | CA_DETAILSVIEWTITLES);
    makeColumns();
    person("Ann", nullptr, RECORD_END(), CDATE{15, 3, 1993}, "Bern");
    Person* bob = person("Bob", nullptr, RECORD_END(), CDATE{0, 0, 0}, "Z\xc3\xbcrich");
    person("Carla", nullptr, RECORD_END(), CDATE{1, 12, 2024}, "Lugano");
    setMark(bob, "\xfb");
    send(CM_SETRECORDEMPHASIS, &bob->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
    save("container_detail.png");
}

}  // namespace
