// Drag and drop: what a drag carries, and the drag-over and drop messages a window under the
// pointer gets, from Qt's drag events as a drag from this or another program makes them.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/pmclip.h"
#include "platform/pmdrag.h"
#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "platform/system/drag_impl.h"
#include "platform/window/window_impl.h"

namespace {

// A window that takes drags carrying its format in its upper half only, and writes down
// what it heard.
struct Heard {
    // Kept in order of arrival, so back() tells how a drag ended.
    std::vector<ULONG> messages;
    // Taken from DM_DRAGOVER alone; a drop does not change it.
    POINTL pt{};
    USHORT operation = DO_NONE;
    // Filled only by a drop, so it stays empty when the drag was refused. A std::string keeps zero
    // bytes inside the block.
    std::string block;
    std::string text;
};
Heard g_heard;
// Set by the fixture before each window is made; global because the window procedure has no way to
// the fixture.
ULONG g_format = 0;

MRESULT TargetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // Cast for every message but used only under DM_DRAGOVER and DM_DROP, where mp1 does hold the
    // drag record.
    auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    switch (msg) {
    case DM_DRAGOVER:
        g_heard.messages.push_back(msg);
        g_heard.pt = info->pt;
        // The two refusals differ: without the format no spot in the window will do, while
        // DOR_NODROP below refuses only the place the pointer is at now.
        if (!DrgHasFormat(info, g_format))
            return MRFROM2SHORT(DOR_NEVERDROP, DO_NONE);
        // y grows upwards here, so 50 and more is the upper half of the window, which is 100 high.
        // Qt's y 10 arrives as 89 and is taken; Qt's y 80 arrives as 19 and is refused.
        return MRFROM2SHORT(info->pt.y >= 50 ? DOR_DROP : DOR_NODROP, info->operation);
    case DM_DRAGLEAVE:
        g_heard.messages.push_back(msg);
        return nullptr;
    case DM_DROP: {
        g_heard.messages.push_back(msg);
        g_heard.operation = info->operation;
        // A null buffer asks for the length only; the string is sized to it and the second call
        // fills it. The text below is read the same way.
        g_heard.block.assign(DrgQueryFormatData(info, g_format, nullptr, 0), '\0');
        DrgQueryFormatData(info, g_format, g_heard.block.data(), static_cast<ULONG>(g_heard.block.size()));
        g_heard.text.assign(DrgQueryText(info, nullptr, 0), '\0');
        DrgQueryText(info, g_heard.text.data(), static_cast<ULONG>(g_heard.text.size()));
        return MRFROMSHORT(info->operation);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

class Drag : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class is registered once for the whole run, while the window is made anew for each
        // test.
        static bool registered = false;
        if (!registered) {
            WinRegisterClass(1, "DragTarget", TargetProc, 0, 0);
            registered = true;
        }
        g_format = WinAddAtom(WinQuerySystemAtomTable(), "Drag Test ! Block");
        target = WinCreateWindow(HWND_DESKTOP, "DragTarget", "", WS_VISIBLE, 0, 0, 200, 100, NULLHANDLE, HWND_TOP, 1,
                                 nullptr, nullptr);
        ASSERT_NE(target, NULLHANDLE);
        pmtest::processEvents();
        // Cleared last, so that a test sees only what its own drag caused.
        g_heard = Heard();
    }
    void TearDown() override { WinDestroyWindow(target); }

    // Enters at (x, y) in Qt's coordinates, moves there, and lets go: what Qt is told.
    Qt::DropAction dragAndDrop(const QMimeData* data, Qt::DropActions allowed, Qt::KeyboardModifiers keys, QPoint at)
    {
        QWidget* w = pm::widgetOf(target);
        // The events go out in the order Qt uses: enter, move, then either leave or drop. The
        // answer to the enter event is not looked at here, so a refusal shows up in the answer to
        // the move.
        QDragEnterEvent enter(at, allowed, data, Qt::LeftButton, keys);
        QApplication::sendEvent(w, &enter);
        QDragMoveEvent move(at, allowed, data, Qt::LeftButton, keys);
        QApplication::sendEvent(w, &move);
        // A refused move ends in a leave, never in a drop, and the window must hear of it.
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(w, &leave);
            return Qt::IgnoreAction;
        }
        QDropEvent drop(QPointF(at), allowed, data, Qt::LeftButton, keys);
        QApplication::sendEvent(w, &drop);
        // The action of a drop event means something only if the event was accepted.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    HWND target = NULLHANDLE;
};

// A block with a zero byte in it and text in code page 437 bytes, as a drag of this
// program carries them.
TEST_F(Drag, TheWindowUnderThePointerAnswersAndTakesTheBlocks)
{
    // The length is given because the literal has a zero byte inside: 4 letters, the zero and 5
    // letters make 10. Without it the string would stop after "tree".
    const std::string block("tree\0block", 10);
    const std::string text = "Caf\x82";  // not UTF-8: travels as these bytes beside its text
    const DRAGBLOCK blocks[] = {{g_format, block.data(), static_cast<ULONG>(block.size())}};
    // The unique_ptr takes over the mime data, which outlives all the cases below.
    std::unique_ptr<QMimeData> data(pm::dragMimeData(blocks, 1, text.c_str()));
    // Other programs read the text as Unicode: byte 0x82 is é in code page 437, which is C3 A9 in
    // UTF-8.
    EXPECT_EQ(data->text(), QString::fromUtf8("Caf\xc3\xa9"));

    struct Case {
        const char* what;
        Qt::DropActions allowed;
        Qt::KeyboardModifiers keys;
        QPoint at;  // Qt's coordinates: y = 10 is the upper half
        Qt::DropAction done;
    };
    const Case cases[] = {
        {"no key: a move", Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, {20, 10}, Qt::MoveAction},
        {"Ctrl: a copy", Qt::CopyAction | Qt::MoveAction, Qt::ControlModifier, {20, 10}, Qt::CopyAction},
        {"a source that only copies", Qt::CopyAction, Qt::NoModifier, {20, 10}, Qt::CopyAction},
        {"a place the window refuses", Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, {20, 80}, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one window, so the record of the case before has to go first.
        g_heard = Heard();
        EXPECT_EQ(dragAndDrop(data.get(), c.allowed, c.keys, c.at), c.done);
        EXPECT_EQ(g_heard.pt.x, c.at.x());
        // Rows run from 0 to 99 in both systems, only in opposite directions, hence 99 and not
        // 100: Qt's row 10 is row 89 counted from below.
        EXPECT_EQ(g_heard.pt.y, 99 - c.at.y()) << "lower-left origin";
        if (c.done == Qt::IgnoreAction) {
            EXPECT_EQ(g_heard.messages.back(), DM_DRAGLEAVE);
            EXPECT_TRUE(g_heard.block.empty());
            continue;
        }
        EXPECT_EQ(g_heard.messages.back(), ULONG{DM_DROP});
        EXPECT_EQ(g_heard.operation, c.done == Qt::MoveAction ? DO_MOVE : DO_COPY);
        EXPECT_EQ(g_heard.block, block);
        // The text comes back as the code page 437 bytes it was made from, not as UTF-8.
        EXPECT_EQ(g_heard.text, text);
    }
}

// From another program: plain text alone is refused by a window that wants its block, and
// its text reads as UTF-8 bytes.
TEST_F(Drag, ADragOfAnotherProgramCarriesTextOnly)
{
    QMimeData data;
    data.setText(QString::fromUtf8("Caf\xc3\xa9"));
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pm::widgetOf(target), &enter);
    EXPECT_FALSE(enter.isAccepted()) << "a window that never takes it says so on entering";
    EXPECT_EQ(dragAndDrop(&data, Qt::CopyAction, Qt::NoModifier, {20, 10}), Qt::IgnoreAction);
    // The record was not cleared between the two tries, so this covers the single enter event and
    // the whole drag after it.
    EXPECT_EQ(std::count(g_heard.messages.begin(), g_heard.messages.end(), ULONG{DM_DROP}), 0);

    DRAGINFO info = pm::dragInfoFor(&data, Qt::CopyAction, Qt::NoModifier, POINTL{0, 0});
    // A drag from outside has no source window in this program.
    EXPECT_EQ(info.source, NULLHANDLE);
    EXPECT_EQ(info.operation, DO_COPY);
    EXPECT_FALSE(DrgHasFormat(&info, g_format));
    EXPECT_EQ(DrgQueryFormatData(&info, g_format, nullptr, 0), 0u);
    char text[16] = {};
    // Five bytes: three letters and the two bytes of é. The closing zero is not counted.
    EXPECT_EQ(DrgQueryText(&info, text, sizeof text), 5u);
    EXPECT_STREQ(text, "Caf\xc3\xa9");
    // Too small for the text: the call then reports the 2 bytes of the buffer, unlike
    // DrgQueryFileName, which reports the full length.
    char two[2];
    EXPECT_EQ(DrgQueryText(&info, two, sizeof two), 2u) << "never past the buffer";
}

// A file manager's URI list: local paths come back as their bytes, escapes decoded; a list
// with anything but local files is no list of files at all.
TEST(DragFiles, ALocalUriListReadsAsThePathsBytes)
{
    struct Case {
        const char* what;
        const char* uris;
        // Empty where the whole list must be refused, even if one of its entries is a good local
        // file.
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"one file", "file:///home/ann/notes.txt\r\n", {"/home/ann/notes.txt"}},
        {"a space and escapes", "file:///home/ann/My%20Notes%20%2350%25.txt\r\n", {"/home/ann/My Notes #50%.txt"}},
        {"a space some programs leave unescaped", "file:///tmp/My Notes.txt\r\n", {"/tmp/My Notes.txt"}},
        {"UTF-8 and a byte that is none", "file:///tmp/Caf%C3%A9%FF.vcf\r\n", {"/tmp/Caf\xc3\xa9\xff.vcf"}},
        {"this machine by name", "file://localhost/tmp/a.csv\r\n", {"/tmp/a.csv"}},
        {"several files, a comment between",
         "file:///tmp/a.txt\r\n# a comment\r\nfile:///tmp/b.vcf\r\n",
         {"/tmp/a.txt", "/tmp/b.vcf"}},
        {"a remote file", "file://fileserver.example/share/a.txt\r\n", {}},
        {"another scheme", "https://example.com/a.txt\r\n", {}},
        {"a local file beside a remote one", "file:///tmp/a.txt\r\nsftp://host/b.txt\r\n", {}},
        {"a zero byte in the name", "file:///tmp/a%00b.txt\r\n", {}},
        {"a fragment", "file:///tmp/a.html#top\r\n", {}},
        {"a relative path", "file:a.txt\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), QByteArray(c.uris));
        DRAGINFO info = pm::dragInfoFor(&data, Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, POINTL{0, 0});
        ASSERT_EQ(DrgQueryFileCount(&info), c.paths.size());
        for (ULONG i = 0; i < c.paths.size(); ++i) {
            // The length comes without the closing zero, which is why the buffer below has one
            // byte more.
            std::string path(DrgQueryFileName(&info, i, nullptr, 0), 'x');
            ASSERT_EQ(path.size(), c.paths[i].size());
            // Filled with x, so the string read from it ends in the right place only if the call
            // wrote the closing zero itself.
            std::vector<char> buffer(path.size() + 1, 'x');
            EXPECT_EQ(DrgQueryFileName(&info, i, buffer.data(), static_cast<ULONG>(buffer.size())), path.size());
            EXPECT_EQ(std::string(buffer.data()), c.paths[i]);
            // Every path in the table is longer than 4 bytes, so this buffer is too small for
            // each; the call still returns the full length.
            char small[4] = {'x', 'x', 'x', 'x'};
            EXPECT_EQ(DrgQueryFileName(&info, i, small, sizeof small), path.size());
            EXPECT_EQ(small[0], 'x') << "a path that does not fit is not copied";
        }
        // One past the last index gives 0; for a refused list that is index 0 already.
        EXPECT_EQ(DrgQueryFileName(&info, static_cast<ULONG>(c.paths.size()), nullptr, 0), 0u);
    }
    // Some file managers name the machine itself.
    char host[256] = {};
    // The last byte of the zeroed array is held back, so the name stays terminated even if it is
    // cut short.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    QMimeData named;
    named.setData(QStringLiteral("text/uri-list"), "file://" + QByteArray(host) + "/tmp/a.txt\r\n");
    DRAGINFO here = pm::dragInfoFor(&named, Qt::CopyAction, Qt::NoModifier, POINTL{0, 0});
    EXPECT_EQ(DrgQueryFileCount(&here), 1u) << host;

    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.txt"));
    DRAGINFO info = pm::dragInfoFor(&text, Qt::CopyAction, Qt::NoModifier, POINTL{0, 0});
    EXPECT_EQ(DrgQueryFileCount(&info), 0u) << "a path as text is no file";
}

}  // namespace
