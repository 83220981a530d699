// Files dropped onto the running program from a file manager: a text file on a page, a
// contact, calendar or CSV file on a table view, a document anywhere no view takes it; each
// taken exactly as the menu's Import or Open takes the same file, and everything else
// refused without a change.
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <fstream>

#include "document/document.h"
#include "lists/list_exchange.h"
#include "page/page_window.h"
#include "platform/pmmle.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "tests/app/spine_fixture.h"
#include "tests/drop_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<uint8_t> viewContent(NodeRecord* node)
{
    ViewContent content;
    HWND client = WinWindowFromID(node->info->viewWindow, FID_CLIENT);
    EXPECT_TRUE(WinSendMsg(client, UM_QUERY_VIEW_CONTENT, MPFROMP(&content), nullptr));
    return content.bytes;
}

enum class Target { Page, AddressBook, TodoList, List, Outline, MainWindow };

class FileDropTest : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        start();
        WinSetWindowPos(mainWindow.mainFrame, HWND_TOP, 0, 0, 1000, 760, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        pmtest::processEvents();
        makeViews();
    }

    // A node of each kind that takes files, and its twin.
    void makeViews()
    {
        nodes.clear();
        twins.clear();
        for (ULONG kind : {KIND_PAGE, KIND_ADDRESS_BOOK, KIND_TODO_LIST, KIND_LIST}) {
            select(theDocument.rootNode);
            NodeRecord* node = add(kind);
            setContent(node, kind == KIND_PAGE ? std::string("first line\nsecond line") : std::string(), kind == KIND_PAGE);
            nodes.push_back(node);
        }
        // Every view present twice: one takes the drop, its twin the same file through the menu.
        for (ULONG kind : {KIND_PAGE, KIND_ADDRESS_BOOK, KIND_TODO_LIST, KIND_LIST}) {
            select(theDocument.rootNode);
            NodeRecord* node = add(kind);
            setContent(node, kind == KIND_PAGE ? std::string("first line\nsecond line") : std::string(), kind == KIND_PAGE);
            twins.push_back(node);
        }
        theDocument.documentModified = FALSE;
    }

    // Only this view shown, so that the point is over it (none: the main window's own client).
    HWND show(NodeRecord* node)
    {
        for (const std::vector<NodeRecord*>* views : {&nodes, &twins})
            for (NodeRecord* v : *views)
                if (v != node && v->info->viewWindow)
                    WinShowWindow(v->info->viewWindow, FALSE);
        WinShowWindow(theOutline.outlineFrame, FALSE);
        if (!node)
            return mainWindow.mainClient;
        if (!node->info->viewWindow)
            WinSendMsg(theOutline.outlineClient, UM_OPEN_VIEW, MPFROMP(node), nullptr);
        pmtest::processEvents();
        HWND frame = node->info->viewWindow;
        WinSetWindowPos(frame, HWND_TOP, 300, 100, 600, 400, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
        pmtest::processEvents();
        return WinWindowFromID(frame, FID_CLIENT);
    }

    NodeRecord* nodeFor(Target t) const { return nodes[static_cast<size_t>(t)]; }

    // Where in the window under test the file is let go, in its Qt coordinates.
    std::pair<HWND, QPoint> placeFor(Target t)
    {
        if (t == Target::MainWindow)
            return {show(nullptr), QPoint(500, 300)};
        if (t == Target::Outline) {
            show(nullptr);
            WinShowWindow(theOutline.outlineFrame, TRUE);
            pmtest::processEvents();
            return {theOutline.outlineClient, QPoint(20, 20)};
        }
        HWND client = show(nodeFor(t));
        if (t != Target::Page)
            return {client, QPoint(100, 60)};
        // On the page: at the start of its second line.
        auto* edit = dynamic_cast<QPlainTextEdit*>(pm::widgetOf(nodeFor(t)->info->viewControl));
        QTextCursor c(edit->document()->findBlockByNumber(1));
        return {client, edit->viewport()->mapTo(pm::widgetOf(client), edit->cursorRect(c).center())};
    }

    // The twin takes the file as a person would through its File menu.
    void importThroughMenu(Target t, const std::string& path)
    {
        NodeRecord* twin = twins[static_cast<size_t>(t)];
        HWND client = show(twin);
        USHORT cmd = PAGE_CMD_IMPORT;
        const bool csv = QString::fromStdString(path).endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
        if (t == Target::Page) {
            WinSendMsg(twin->info->viewControl, MLM_SETSEL, MPFROMLONG(11), MPFROMLONG(11));
        } else if (t == Target::AddressBook) {
            cmd = csv ? ADDR_CMD_IMPORT_CSV : ADDR_CMD_IMPORT_VCARD;
        } else if (t == Target::TodoList) {
            cmd = csv ? TODO_CMD_IMPORT_CSV : TODO_CMD_IMPORT_ICALENDAR;
        } else {
            cmd = LIST_CMD_IMPORT_CSV;
        }
        files.push_back(path);
        command(client, cmd);
    }

    bool anyViewChanged() const
    {
        for (NodeRecord* n : nodes)
            if (n->info->viewWindow &&
                WinSendMsg(WinWindowFromID(n->info->viewWindow, FID_CLIENT), UM_QUERY_VIEW_CHANGED, nullptr, nullptr))
                return true;
        return false;
    }

    std::vector<NodeRecord*> nodes;
    std::vector<NodeRecord*> twins;
};

const char kCard[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nTEL:(212) 555-0100\r\n"
                     "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\nEND:VCARD\r\n";
const char kTodo[] = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:a\r\nSUMMARY:Call Ann\r\n"
                     "END:VTODO\r\nEND:VCALENDAR\r\n";

// Each file on each place that takes it: what the drop leaves is what the menu's Import of
// the same file leaves in the twin view, message and all.
TEST_F(FileDropTest, AFileTakenIsImportedAsTheMenuImportsIt)
{
    struct Case {
        const char* what;
        Target target;
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a text file on a page, at the line it is let go on", Target::Page, "note.txt", "dropped\r\nhere\r\n"},
        {"a card on an address book", Target::AddressBook, "Ann Smith.vcf", kCard},
        {"a CSV file on an address book", Target::AddressBook, "people.CSV", "Name,Phone\r\nBo,555-0101\r\n"},
        {"a calendar on a to-do list", Target::TodoList, "tasks.ics", kTodo},
        {"a CSV file on a list", Target::List, "wine.csv", "A,B\r\nRiesling,1990\r\n"},
        {"a contact file on a page is text", Target::Page, "card.vcf", kCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file(c.name);
        writeBytes(path, c.bytes);
        QMimeData data;
        testsupport::SetFiles(&data, {path});
        auto [window, at] = placeFor(c.target);
        boxes.clear();
        ASSERT_EQ(testsupport::SendDrop(window, at, &data), Qt::CopyAction) << "a file is taken as a copy";
        const std::vector<Box> dropBoxes = boxes;
        NodeRecord* node = nodeFor(c.target);
        const std::vector<uint8_t> dropped = viewContent(node);

        boxes.clear();
        importThroughMenu(c.target, path);
        NodeRecord* twin = twins[static_cast<size_t>(c.target)];
        EXPECT_EQ(dropped, viewContent(twin));
        ASSERT_EQ(dropBoxes.size(), boxes.size()) << (boxes.empty() ? dropBoxes : boxes)[0].text;
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(dropBoxes[i].text, boxes[i].text);
        EXPECT_FALSE(dropped.empty());
    }
    const std::vector<uint8_t> page = viewContent(nodeFor(Target::Page));
    std::string card = kCard;
    for (size_t at; (at = card.find('\r')) != std::string::npos;)
        card.erase(at, 1);
    EXPECT_EQ(std::string(page.begin(), page.end()), "first line\n" + card + "dropped\nhere\nsecond line")
        << "each where it was let go";
}

// What no place takes: the no-drop pointer, and nothing changes.
TEST_F(FileDropTest, AnythingElseIsRefusedAndChangesNothing)
{
    const std::string text = dir.file("note.txt");
    const std::string card = dir.file("card.vcf");
    const std::string binary = dir.file("picture.png");
    writeBytes(text, "text\n");
    writeBytes(card, kCard);
    writeBytes(binary, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    struct Case {
        const char* what;
        Target target;
        std::vector<std::string> paths;
        const char* uris;  // instead of paths: a list another program might send
    };
    const Case cases[] = {
        {"two text files on a page", Target::Page, {text, text}, nullptr},
        {"a picture on a page", Target::Page, {binary}, nullptr},
        {"a file that is not there", Target::Page, {dir.file("gone.txt")}, nullptr},
        {"a remote file", Target::Page, {}, "sftp://host/home/ann/note.txt\r\n"},
        {"a card on a to-do list", Target::TodoList, {card}, nullptr},
        {"a card on a list", Target::List, {card}, nullptr},
        {"a text file on an address book", Target::AddressBook, {text}, nullptr},
        {"two cards on an address book", Target::AddressBook, {card, card}, nullptr},
        {"a text file on the outline", Target::Outline, {text}, nullptr},
        {"a card on the main window", Target::MainWindow, {card}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        if (c.uris)
            data.setData(QStringLiteral("text/uri-list"), QByteArray(c.uris));
        else
            testsupport::SetFiles(&data, c.paths);
        auto [window, at] = placeFor(c.target);
        boxes.clear();
        EXPECT_EQ(testsupport::SendDrop(window, at, &data), Qt::IgnoreAction);
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(anyViewChanged());
        EXPECT_FALSE(theDocument.documentModified);
    }
}

}  // namespace

namespace {

// A document is known by its bytes: dropped where no view takes it, it opens after the close
// question; a file that turns out damaged, or a question cancelled, keeps what is there.
TEST_F(FileDropTest, ADocumentOpensAfterTheCloseQuestionAndADamagedFileLosesNothing)
{
    rename(theDocument.rootNode, "Dropped");
    const std::string document = dir.file("letters.TSY");
    ASSERT_TRUE(SaveDocument(mainWindow.mainClient, document.c_str()));
    const Bytes saved = testsupport::readFile(document);
    const std::string named = dir.file("letters.txt");  // a document by any name
    testsupport::writeFile(named, saved);
    const std::string cut = dir.file("cut.TSY");  // its header and half its first record
    testsupport::writeFile(cut, Bytes(saved.begin(), saved.begin() + 100));
    const std::string fake = dir.file("fake.TSY");
    writeBytes(fake, "not a document\n");
    const std::string longText = dir.file("long.txt");  // a zero byte past the first piece read
    writeBytes(longText, std::string(100000, 'a') + std::string(1, '\0') + "b");
    const std::string badCard = dir.file("bad.vcf");
    writeBytes(badCard, "BEGIN:VCARD\r\nFN:A\r\n");
    rename(theDocument.rootNode, "Present");

    struct Case {
        const char* what;
        Target target;
        std::string path;
        std::deque<ULONG> answers;  // to the close question
        bool opens;
        const char* message;  // the first line of the one box besides the question, if any
    };
    const Case cases[] = {
        {"a document on the main window, changes not saved", Target::MainWindow, document, {MBID_NO}, true, nullptr},
        {"cancelled at the close question", Target::MainWindow, document, {MBID_CANCEL}, false, nullptr},
        {"on the outline", Target::Outline, document, {MBID_NO}, true, nullptr},
        {"on a page, which takes only text", Target::Page, named, {MBID_NO}, true, nullptr},
        {"a damaged document", Target::MainWindow, cut, {}, false, "Not a PM Tessary file."},
        {"a text file with a zero byte far in", Target::Page, longText, {}, false, "long.txt holds zero bytes"},
        {"a damaged card", Target::AddressBook, badCard, {}, false, "Could not import file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(theDocument.rootNode->core.pszTree) != "Present") {
            theDocument.documentModified = FALSE;
            command(mainWindow.mainClient, 301);  // New, for the next case
            makeViews();
            rename(theDocument.rootNode, "Present");
        }
        theDocument.documentModified = TRUE;
        QMimeData data;
        testsupport::SetFiles(&data, {c.path});
        auto [window, at] = placeFor(c.target);
        boxes.clear();
        answers = c.answers;
        EXPECT_EQ(testsupport::SendDrop(window, at, &data), Qt::CopyAction);
        pmtest::processEvents();
        EXPECT_STREQ(theDocument.rootNode->core.pszTree, c.opens ? "Dropped" : "Present");
        if (c.opens)
            EXPECT_EQ(theDocument.documentFileName, c.path);
        else
            EXPECT_TRUE(theDocument.documentModified);
        size_t questions = c.answers.size();
        ASSERT_EQ(boxes.size(), questions + (c.message ? 1 : 0));
        if (c.message)
            EXPECT_EQ(boxes.back().text.rfind(c.message, 0), 0u) << boxes.back().text;
        EXPECT_TRUE(answers.empty());
    }
    QMimeData data;
    testsupport::SetFiles(&data, {fake});
    auto [window, at] = placeFor(Target::MainWindow);
    EXPECT_EQ(testsupport::SendDrop(window, at, &data), Qt::IgnoreAction) << "a name alone makes no document";
}

}  // namespace
