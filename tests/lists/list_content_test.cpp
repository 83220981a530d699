// The rows between the node and the view: what each kind's content holds comes into the
// table and goes back byte for byte, a damaged block shows what is whole and is never cut
// down behind the user's back, and a new view gets its split bar and headings.
#include "tests/lists/list_fixture.h"

namespace {

using namespace listtest;

struct Content {
    // Becomes the last part of the generated test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    const char* name;
    ULONG kind;
    std::string bytes;
    // The row count handed to makeNode beside the bytes. It is kept apart from rows, which is what
    // the open container has to show.
    ULONG entries;
    size_t rows;
};

// Has to stand ahead of the two tables: objects at namespace scope are initialized in order of
// definition within a file, and both kWhole and kDamaged build entries from this string.
const std::string kAnn = addressRow({"Ann", "212", "555-0100", "", "", ""}, date(15, 3, 1993));

// The order matters: RowsEncodeAsTheirKindSays picks the to-do entry as kWhole[3] and the small
// list as kWhole[4], so a new case belongs at the end. The entries cover empty strings, an
// all-zero date, a line break inside a field and bytes above 0x7F. A list carries its two titles
// ahead of its rows, which is why ListTitlesOnly has content but no entries.
const Content kWhole[] = {
    {"AddressExample", KIND_ADDRESS_BOOK, kAnn, 1, 1},
    {"AddressTwoEmpty", KIND_ADDRESS_BOOK, addressRow({"", "", "", "", "", ""}, date(1, 1, 2000)) +
                                              addressRow({"", "", "", "", "", ""}, date(0, 0, 0)), 2, 2},
    {"AddressMultiLine", KIND_ADDRESS_BOOK,
     addressRow({"B\xc3\xa4r", "", "", "12", "Main St 1\r\nSpringfield", "n\x82te"}, date(29, 2, 2024)), 1, 1},
    {"TodoThreeRows", KIND_TODO_LIST,
     todoRow(date(1, 2, 1994), date(0, 0, 0), date(3, 4, 1995), 0, "Milk") +
         todoRow(date(2, 2, 1994), date(5, 2, 1994), date(0, 0, 0), 1, "") +
         todoRow(date(3, 2, 1994), date(0, 0, 0), date(0, 0, 0), 7, "Tax return"),
     3, 3},
    {"ListSmall", KIND_LIST, str("A") + str("B") + listRow("x", "yz", date(9, 9, 1999)), 1, 1},
    {"ListTitlesOnly", KIND_LIST, str("Who") + str("What"), 0, 0},
};

class WholeContent : public ListTest, public ::testing::WithParamInterface<Content> {};

TEST_P(WholeContent, LoadsEveryRowAndStoresTheSameBytes)
{
    const Content& c = GetParam();
    NodeRecord* node = makeNode(c.kind, c.bytes, c.entries);
    HWND view = open(node);
    // Stops the test here, since the checks below all go through this container or the view around
    // it.
    ASSERT_NE(cnrOf(node), NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(cnrOf(node), QWS_ID), 259);
    EXPECT_EQ(rows(cnrOf(node)).size(), c.rows);
    EXPECT_TRUE(node->info->infoFlags & IF_VIEW_OPEN);
    EXPECT_TRUE(boxes.empty()) << "a whole block opens without a word";
    EXPECT_FALSE(theDocument.documentModified);

    // Set between opening and storing, so the year checked below can only come from the store.
    setClock(3, 4, 1994);
    store(view);
    EXPECT_EQ(contentOf(node), c.bytes);
    EXPECT_EQ(node->info->entries, c.entries);
    EXPECT_EQ(node->info->viewChanged, 0u);
    EXPECT_TRUE(theDocument.documentModified) << "a store always marks the document";
    EXPECT_EQ(node->written.date.year, 1994);
    EXPECT_EQ(node->info->splitBar, cnrInfo(cnrOf(node)).xVertSplitbar);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WholeContent, ::testing::ValuesIn(kWhole),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListTest, RowsEncodeAsTheirKindSays)
{
    // The address example row is these 24 bytes.
    const unsigned char ann[] = {0x41, 0x6E, 0x6E, 0x00, 0x32, 0x31, 0x32, 0x00, 0x35, 0x35, 0x35, 0x2D,
                                 0x30, 0x31, 0x30, 0x30, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x03, 0xC9, 0x07};
    // The length is passed because the row holds zero bytes; built from the pointer alone, the
    // string would end after "Ann". The last four bytes are day 0x0F, month 0x03 and year 0x07C9,
    // low byte first: 15, 3, 1993.
    EXPECT_EQ(kAnn, std::string(reinterpret_cast<const char*>(ann), sizeof ann));
    // A to-do row takes 12 bytes of dates, 4 of flags, the task and its closing zero, so three
    // rows make 3 * 17 + 14 = 65.
    EXPECT_EQ(kWhole[3].bytes.size(), 65u) << "tasks of 4, 0 and 10 characters";
    // Titles 2 + 2, then the row's strings 2 + 3 and its date 4, make 13.
    EXPECT_EQ(kWhole[4].bytes.size(), 13u) << "titles of one character and one row";
}

TEST_F(ListTest, NewViewsGetTheirSplitBarAndHeadings)
{
    NodeRecord* book = makeNode(KIND_ADDRESS_BOOK, "", 0);
    HWND bookView = open(book);
    SWP client{};
    WinQueryWindowPos(bookView, &client);
    // The division comes first and drops the remainder: a client 403 wide gives 100 * 3 = 300, not
    // 302.
    EXPECT_EQ(book->info->splitBar, (client.cx / 4) * 3);
    store(bookView);
    EXPECT_EQ(book->info->contentSize, 0u) << "an empty address book has no content";
    EXPECT_EQ(book->info->content, nullptr);

    NodeRecord* list = makeNode(KIND_LIST, "", 0);
    HWND listView = open(list);
    WinQueryWindowPos(listView, &client);
    EXPECT_EQ(list->info->splitBar, client.cx / 2);
    EXPECT_STREQ(static_cast<const char*>(column(cnrOf(list), 0)->pTitleData), LIST_DEFAULT_TITLE_1);
    EXPECT_STREQ(static_cast<const char*>(column(cnrOf(list), 2)->pTitleData), "Date");
    store(listView);
    EXPECT_EQ(contentOf(list), str(LIST_DEFAULT_TITLE_1) + str(LIST_DEFAULT_TITLE_2));
    // Both default titles with their closing zeros, so the titles themselves come to 100
    // characters.
    EXPECT_EQ(list->info->contentSize, 102u);
    EXPECT_EQ(list->info->entries, 0u);

    // A to-do list keeps its split bar at 0; the table then shows its three dates whole, and
    // that position is what is stored.
    NodeRecord* todo = makeNode(KIND_TODO_LIST, "", 0);
    HWND todoView = open(todo);
    EXPECT_EQ(todo->info->splitBar, 0);
    // Read before the store, so the check after it compares against what the table showed by
    // itself.
    const LONG shown = cnrInfo(cnrOf(todo)).xVertSplitbar;
    EXPECT_GT(shown, 60);
    store(todoView);
    EXPECT_EQ(todo->info->splitBar, shown);
}

// Views without a place of their own do not open one over the other: each stands a title
// bar's height right of and below the one before, or back at the first place when the next
// would leave the main window's client.
TEST_F(ListTest, NewViewsCascade)
{
    SWP client{};
    WinQueryWindowPos(mainWindow.mainClient, &client);
    SWP before{};
    for (int i = 0; i < 12; ++i) {
        // The kinds alternate, so the test also demands that lists and to-do lists share one
        // cascade.
        NodeRecord* node = makeNode(i % 2 ? KIND_LIST : KIND_TODO_LIST, "", 0);
        open(node);
        SWP frame{};
        WinQueryWindowPos(node->info->viewWindow, &frame);
        EXPECT_LE(frame.x + frame.cx, client.cx);
        EXPECT_GE(frame.y, 0);
        if (i > 0) {
            // Window coordinates grow upward from the bottom left, so y + cy is the top edge.
            // Comparing top edges lets the step of 24 hold even when two frames differ in height.
            const bool next = frame.x == before.x + 24 && frame.y + frame.cy == before.y + before.cy - 24;
            EXPECT_TRUE(next || frame.x == client.cx / 4) << i << ": " << frame.x << " after " << before.x;
        }
        before = frame;
    }
}

TEST_F(ListTest, ReopenedListShowsStoredTitlesAndSplit)
{
    NodeRecord* node = makeNode(KIND_LIST, str("Wines") + str("Years") + listRow("Rioja", "2019", date(1, 5, 2020)), 1);
    // Set before opening, so that the view has a stored position to take up instead of the default
    // of half the client width.
    node->info->splitBar = 123;
    HWND view = open(node);
    EXPECT_STREQ(static_cast<const char*>(column(cnrOf(node), 0)->pTitleData), "Wines");
    EXPECT_STREQ(static_cast<const char*>(column(cnrOf(node), 1)->pTitleData), "Years");
    EXPECT_EQ(cnrInfo(cnrOf(node)).xVertSplitbar, 123);
    store(view);
    EXPECT_EQ(node->info->splitBar, 123);
}

// ---- Damaged content ----

struct Damaged {
    const char* name;
    ULONG kind;
    std::string bytes;
    ULONG entries;
    size_t wholeRows;
};

const Damaged kDamaged[] = {
    {"AddressEndsInsideARow", KIND_ADDRESS_BOOK, kAnn + kAnn.substr(0, 10), 2, 1},
    {"AddressStringWithoutZero", KIND_ADDRESS_BOOK, "Ann", 1, 0},
    {"AddressDateCut", KIND_ADDRESS_BOOK, kAnn.substr(0, 22), 1, 0},
    {"AddressMoreBytesThanRows", KIND_ADDRESS_BOOK, kAnn + "junk", 1, 1},
    {"AddressCountFarTooLarge", KIND_ADDRESS_BOOK, kAnn, 4000000000u, 1},
    {"AddressRowsButNoCount", KIND_ADDRESS_BOOK, kAnn, 0, 0},
    {"TodoShortOfItsFlags", KIND_TODO_LIST, todoRow(date(1, 1, 2001), date(0, 0, 0), date(0, 0, 0), 0, "a").substr(0, 14), 1, 0},
    {"TodoTaskWithoutZero", KIND_TODO_LIST, todoRow(date(1, 1, 2001), date(0, 0, 0), date(0, 0, 0), 0, "") + std::string(16, 'x') + "abc", 2, 1},
    {"ListTitleWithoutZero", KIND_LIST, "Headin", 0, 0},
    {"ListRowCut", KIND_LIST, str("A") + str("B") + listRow("x", "y", date(1, 1, 2001)).substr(0, 5), 1, 0},
};

class DamagedContent : public ListTest, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedContent, ShowsTheWholeRowsAndKeepsTheBytesUntilAChange)
{
    const Damaged& d = GetParam();
    NodeRecord* node = makeNode(d.kind, d.bytes, d.entries);
    HWND view = open(node);
    ASSERT_NE(cnrOf(node), NULLHANDLE);
    EXPECT_EQ(rows(cnrOf(node)).size(), d.wholeRows);
    // Must be an ASSERT, as the next check reads boxes[0].
    ASSERT_EQ(boxes.size(), 1u) << "the user is told";
    EXPECT_EQ(boxes[0].title, "PM Tessary ERROR");

    store(view);
    EXPECT_EQ(contentOf(node), d.bytes) << "an untouched view writes back what it loaded";
    EXPECT_EQ(node->info->entries, d.entries);
    EXPECT_EQ(node->info->viewChanged, 0u);

    // Once the user changes the rows, what the view shows is what is stored.
    command(view, d.kind == KIND_ADDRESS_BOOK ? ADDR_CMD_ADD : d.kind == KIND_TODO_LIST ? TODO_CMD_ADD : LIST_CMD_ADD);
    // Closes any edit field still open in the container, so the added row is settled before the
    // store.
    WinSendMsg(cnrOf(node), CM_CLOSEEDIT, nullptr, nullptr);
    store(view);
    // The stored count now follows the rows in view, not the old number: AddressCountFarTooLarge
    // goes from 4000000000 to 2.
    EXPECT_EQ(node->info->entries, d.wholeRows + 1);
    EXPECT_NE(contentOf(node), d.bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedContent, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
