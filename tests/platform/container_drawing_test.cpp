// Plain cells are drawn by the container's own quick drawing; it must look exactly as the
// style's item drawing does, in each view, direction and state.
#include <QImage>
#include <QPixmap>

#include "platform/container/container_view.h"
#include "platform/pmres.h"

#include "tests/platform/container_fixture.h"

namespace {

using namespace cnrtest;

// Draws one and the same container twice, with the delegate's quick drawing off and then on, and
// requires the two pictures to be equal pixel for pixel. The parameterised test builds the
// container for its case, fills it with fill(), and takes both pictures with shot(), which flips
// the switch, lets pending events run and grabs the widget. The switch and the layout direction
// are set for the whole process, so TearDown puts both back for whatever test runs next.
class QuickDrawing : public CnrTest {
protected:
    void TearDown() override
    {
        pm::CnrDelegate::setQuickDrawing(true);
        CnrTest::TearDown();
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    QImage shot(bool quick)
    {
        pm::CnrDelegate::setQuickDrawing(quick);
        // Layout left over from filling must be done before the grab, or the first picture could
        // differ from the second in geometry and not in drawing.
        pmtest::processEvents();
        return widget()->grab().toImage();
    }
    // Rows of every kind the views show: icons, a selected row, a bold one, a warned one (its
    // own colour and sign), a name too long for its column, an empty one, one in other scripts.
    void fill(bool tree)
    {
        static const char* const xpm[] = {"12 12 3 1", ". c None", "x c #2060c0", "o c #f0d040",
                                          "............", ".xxxxxxxxxx.", ".xooooooooo.", ".xooooooooo.",
                                          ".xooooooooo.", ".xooooooooo.", ".xooooooooo.", ".xooooooooo.",
                                          ".xooooooooo.", ".xooooooooo.", ".xxxxxxxxxx.", "............"};
        PmAddIconResource(9903, xpm);
        HPTR icon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 9903);
        Person* root = person("My tessary");
        // In the tree the records hang under the root; in the detail view a null parent makes each
        // of them a row at the top level.
        Person* parent = tree ? root : nullptr;
        Person* book = person("Book of days", parent);
        Person* bold = person("Attention, please", parent);
        Person* warned = person("Overdue", parent);
        person(std::string(300, 'w').c_str(), parent, RECORD_END(), CDATE{1, 2, 2003}, "A city with a long name");
        person("", parent);
        person("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", parent);
        Person* cursored = person("Cursored", parent);
        for (Person* p = root; p;
             p = reinterpret_cast<Person*>(sendP(CM_QUERYRECORD, p, MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER))))
            p->rc.hptrIcon = icon;
        // Comes after the children are in, because a record without children has nothing to
        // expand.
        if (tree)
            send(CM_EXPANDTREE, &root->rc);
        bold->rc.flRecordAttr |= CRA_ATTENTION;
        warned->rc.flRecordAttr |= CRA_WARNING;
        warned->rc.hptrIcon = NULLHANDLE;
        // The low word says on or off, the high word names the attribute bits to change.
        send(CM_SETRECORDEMPHASIS, &book->rc, MPFROM2SHORT(TRUE, CRA_SELECTED));
        send(CM_SETRECORDEMPHASIS, &cursored->rc, MPFROM2SHORT(TRUE, CRA_CURSORED));
    }
};

struct DrawingCase {
    const char* what;
    ULONG attr;
    Qt::LayoutDirection direction;
};

class QuickDrawingOf : public QuickDrawing, public ::testing::WithParamInterface<DrawingCase> {};

TEST_P(QuickDrawingOf, LooksAsTheStyleDraws)
{
    const DrawingCase& c = GetParam();
    QApplication::setLayoutDirection(c.direction);
    makeContainer(CCS_EXTENDSEL, c.attr);
    const bool tree = c.attr & CV_TREE;
    if (!tree)
        makeColumns();
    fill(tree);
    const QImage style = shot(false);
    const QImage quick = shot(true);
    // Stops here on different sizes, since a comparison of the pixels would then say nothing about
    // the drawing.
    ASSERT_EQ(style.size(), quick.size());
    EXPECT_TRUE(style == quick) << "the quick drawing differs from the style's";
    // The pictures are written only on a mismatch and when a directory is given; the case "tree
    // rtl" leaves drawing_tree_rtl_style.png and drawing_tree_rtl_quick.png there.
    if (style != quick && qEnvironmentVariableIsSet("PM_SCREENSHOT_DIR")) {
        const QString file = qEnvironmentVariable("PM_SCREENSHOT_DIR") + "/drawing_" + QString(c.what).replace(' ', '_');
        style.save(file + "_style.png");
        quick.save(file + "_quick.png");
    }
}

INSTANTIATE_TEST_SUITE_P(Views, QuickDrawingOf,
                         ::testing::Values(DrawingCase{"tree", CV_TREE | CV_ICON | CA_TREELINE, Qt::LeftToRight},
                                           DrawingCase{"tree rtl", CV_TREE | CV_ICON | CA_TREELINE, Qt::RightToLeft},
                                           DrawingCase{"detail", CV_DETAIL | CA_DETAILSVIEWTITLES, Qt::LeftToRight},
                                           DrawingCase{"detail rtl", CV_DETAIL | CA_DETAILSVIEWTITLES,
                                                       Qt::RightToLeft}),
                         [](const ::testing::TestParamInfo<DrawingCase>& info) {
                             std::string name = info.param.what;
                             // Test names take no spaces, so "detail rtl" becomes "detail_rtl".
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
