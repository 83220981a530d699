// A copy of the outline's clipboard code in a process of its own, for the two-process
// subtree test on a real X display.
//   subtree_peer copy     builds a subtree and copies it (Copy, 412), prints "expect" and the
//                         description of a copy pasted in this process, then "ready", and
//                         serves the clipboard until its input closes
//   subtree_peer text <utf-8>  puts plain text on the clipboard as any other program, "ready"
//   subtree_peer paste    pastes (413) under a root of its own and prints "pasted" and the
//                         pasted subtree's description, the views it opened, and whether
//                         plain text is still on the clipboard
//   subtree_peer has-tree exits with 0 when a subtree is on the clipboard, 1 when not
#include <QApplication>
#include <QClipboard>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "outline/outline_clipboard.h"
#include "tests/outline/outline_fixture.h"

namespace {

using outlinetest::Add;

int serve(QApplication& qapp)
{
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &qapp, [&qapp] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            qapp.quit();
    });
    // A test that died leaves nothing running for long.
    QTimer::singleShot(60000, &qapp, &QApplication::quit);
    return qapp.exec();
}

// Kinds, flags, stamps, content with every byte value, and open views at two levels.
NodeRecord* buildSubtree(NodeRecord* root)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    NodeRecord* top = Add(root, {KIND_BOOK, "Travel \xe2\x9c\x93", "Notes\r\nsecond line\r\n", 0, IF_VIEW_OPEN}, 1);
    NodeRecord* list = Add(top, {KIND_LIST, "Packing", bytes, 0, IF_VIEW_OPEN}, 2);
    Add(list, {KIND_PAGE, "Under the list", "", 0, 0}, 3);
    Add(top, {KIND_ADDRESS_BOOK, "People", "", 0, 0}, 4);
    WinSendMsg(theDocument.container, CM_EXPANDTREE, MPFROMP(&top->core), nullptr);
    return top;
}

void printViews(const outlinetest::Outline& outline)
{
    for (NodeRecord* node : outline.openedViews)
        std::printf("view '%s'\n", node->core.pszTree);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    WinInitialize(0);
    const std::string role = argc > 1 ? argv[1] : "";
    if (role == "text" && argc == 3) {
        QApplication::clipboard()->setText(QString::fromUtf8(argv[2]));
        return serve(qapp);
    }
    if (role == "has-tree") {
        const ATOM tree = WinAddAtom(WinQuerySystemAtomTable(), "Ordavo ! Tree");
        return ClipboardHasFormat(NULLHANDLE, tree) ? 0 : 1;
    }
    outlinetest::Outline outline;
    if (!outlinetest::Open(outline))
        return 2;
    NodeRecord* root = Add(nullptr, {KIND_ROOT, "Root", "", NF_SHOW_ICONS});
    theDocument.rootNode = root;
    theOutline.currentNode = root;
    int result = 1;
    if (role == "copy") {
        theOutline.currentNode = buildSubtree(root);
        OutlineCopy(FALSE);
        // What another copy should rebuild: the paste of the same block here.
        NodeRecord* copied = theOutline.currentNode;
        OutlinePaste(TRUE);
        std::printf("expect\n%s", outlinetest::Describe(NextSibling(copied)).c_str());
        printViews(outline);
        result = serve(qapp);
    } else if (role == "paste") {
        OutlinePaste(FALSE);
        NodeRecord* pasted = FirstChild(root);
        std::printf("pasted\n%s", pasted ? outlinetest::Describe(pasted).c_str() : "");
        printViews(outline);
        std::printf("text %s\n", ClipboardHasFormat(theOutline.outlineClient, CF_TEXT) ? "kept" : "gone");
        result = pasted ? 0 : 3;
    } else {
        std::fprintf(stderr, "subtree_peer: unknown role\n");
    }
    outlinetest::Close(outline);
    return result;
}
