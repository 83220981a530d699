// A document in a running program for the tests of the outline's changes: a small outline
// of every shape (an open book, a closed chapter, entries with content), its saved bytes,
// and the Edit menu's items as the outline offers them.
#pragma once

#include <string>
#include <vector>

#include "document/document.h"
#include "outline/outline_undo.h"
#include "platform/pmdos.h"
#include "program/program_windows.h"
#include "tests/app/spine_fixture.h"

namespace outlinedoc {

using Bytes = std::vector<unsigned char>;

constexpr USHORT kEditMenu = 410;
constexpr USHORT kUndo = 418;
constexpr USHORT kRedo = 419;

class OutlineDocumentTest : public SpineTest {
public:
    // The cases below act through these.
    using SpineTest::command;

    // Selects node alone, as a click does, so that it becomes current even when it was
    // selected already.
    void select(NodeRecord* node)
    {
        while (auto* r = static_cast<PRECORDCORE>(PVOIDFROMMR(WinSendMsg(
                   theDocument.container, CM_QUERYRECORDEMPHASIS, MPFROMP(RECORD_FIRST()), MPFROMSHORT(CRA_SELECTED)))))
            WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(r), MPFROM2SHORT(FALSE, CRA_SELECTED));
        SpineTest::select(node);
    }
    // Root > Letters (book, open) > [Draft (page, text), Old (chapter, closed) > Note (page)],
    // then Lists (list, content) and Last (page).
    void build()
    {
        start();
        root = theDocument.rootNode;
        DATETIME fixed{14, 5, 9, 0, 3, 1, 1993, 0, 0};
        PmTestSetClock(&fixed);
        letters = add(KIND_BOOK);
        rename(letters, "Letters");
        select(letters);
        draft = add(KIND_PAGE);
        rename(draft, "Draft");
        setContent(draft, "Dear Sir,\nno.\n");
        old = add(KIND_CHAPTER);
        rename(old, "Old");
        select(old);
        note = add(KIND_PAGE);
        rename(note, "Note");
        setContent(note, std::string("a\0b", 3));
        WinSendMsg(theDocument.container, CM_COLLAPSETREE, MPFROMP(&old->core), nullptr);
        select(theDocument.rootNode);
        lists = add(KIND_LIST);
        rename(lists, "Lists");
        setContent(lists, std::string("\x01\x00\x00\x00row", 7), 1);
        last = add(KIND_PAGE);
        rename(last, "Last");
        PmTestSetClock(nullptr);
        ClearOutlineHistory();  // the building is not what the tests undo
        pmtest::processEvents();
    }

    // Ctrl and an arrow key on the outline, with node current.
    void moveByKey(NodeRecord* node, USHORT key)
    {
        select(node);
        WinSetFocus(HWND_DESKTOP, theDocument.container);
        pmtest::pressKey(AF_VIRTUALKEY | AF_CONTROL, key);
        pmtest::processEvents();
    }

    Bytes saved()
    {
        std::string path = dir.file("saved.TSY");
        EXPECT_TRUE(SaveDocument(mainWindow.mainClient, path.c_str()));
        return testsupport::readFile(path);
    }

    HWND outlineMenu() { return WinWindowFromID(theOutline.outlineFrame, FID_MENU); }

    std::string itemText(USHORT id)
    {
        WinSendMsg(theOutline.outlineClient, WM_INITMENU, MPFROMSHORT(kEditMenu), nullptr);
        char text[256] = {};
        WinSendMsg(outlineMenu(), MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
        return text;
    }

    bool enabled(USHORT id)
    {
        WinSendMsg(theOutline.outlineClient, WM_INITMENU, MPFROMSHORT(kEditMenu), nullptr);
        return !LONGFROMMR(WinSendMsg(outlineMenu(), MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_DISABLED)));
    }

    NodeRecord* root = nullptr;
    NodeRecord* letters = nullptr;
    NodeRecord* draft = nullptr;
    NodeRecord* old = nullptr;
    NodeRecord* note = nullptr;
    NodeRecord* lists = nullptr;
    NodeRecord* last = nullptr;
};

}  // namespace outlinedoc
