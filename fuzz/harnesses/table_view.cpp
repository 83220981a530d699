// Any content block in a table view of the running program (the first byte chooses the kind,
// the next four the row count it claims): the view opens, a block it cannot show whole is
// told, and a store of the untouched view writes back exactly the bytes and the count it was
// given. After an Add, the store holds the rows shown plus the new one, and they read whole.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "fuzz/program.h"
#include "lists/address_book.h"
#include "lists/todo_list.h"
#include "lists/two_column_list.h"
#include "platform/pmtest.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"

namespace {

ULONG kindFor(uint8_t choice)
{
    const ULONG kinds[] = {KIND_ADDRESS_BOOK, KIND_TODO_LIST, KIND_LIST};
    return kinds[choice % 3];
}

size_t rowsIn(HWND cnr)
{
    size_t n = 0;
    for (auto* r = static_cast<PRECORDCORE>(
             PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, nullptr, MPFROM2SHORT(CMA_FIRST, CMA_ITEMORDER))));
         r; r = static_cast<PRECORDCORE>(
                PVOIDFROMMR(WinSendMsg(cnr, CM_QUERYRECORD, MPFROMP(r), MPFROM2SHORT(CMA_NEXT, CMA_ITEMORDER)))))
        ++n;
    return n;
}

}  // namespace

PM_FUZZ_HARNESS(table_view)
{
    pmfuzz::Input in(data, size);
    const ULONG kind = kindFor(in.byte());
    ULONG entries = in.byte();
    entries |= static_cast<ULONG>(in.byte()) << 8;
    entries |= static_cast<ULONG>(in.byte()) << 16;
    entries |= static_cast<ULONG>(in.byte()) << 24;
    const std::string content = in.rest();

    pmfuzz::Program& program = pmfuzz::Program::get();
    program.boxes.clear();
    NodeRecord node{};
    NodeInfo info{};
    node.kind = kind;
    node.core.pszTree = const_cast<char*>("Table");
    node.info = &info;
    if (!content.empty()) {
        info.content = static_cast<BYTE*>(std::malloc(content.size()));
        std::memcpy(info.content, content.data(), content.size());
        info.contentSize = static_cast<ULONG>(content.size());
    }
    info.entries = entries;

    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_NOBYTEALIGN | FCF_ACCELTABLE;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(mainWindow.mainClient, 0, &flags, ViewClassForKind(kind), "Table", 0, NULLHANDLE,
                                    kind, &client);
    if (!PM_CHECK(frame, "no view frame")) {
        std::free(info.content);
        return;
    }
    info.viewWindow = frame;
    WinSendMsg(frame, UM_LOAD_VIEW, MPFROMP(&node), nullptr);
    pmtest::processEvents();
    if (PM_CHECK(info.viewControl, "the view did not open")) {
        const bool told = !program.boxes.empty();
        PM_CHECK(told == (info.contentKept != 0), "a block not shown whole was not told, or a whole one was");
        WinSendMsg(client, UM_STORE_VIEW, nullptr, nullptr);
        const std::string stored(reinterpret_cast<const char*>(info.content), info.content ? info.contentSize : 0);
        // A list never stored gets its default headings at its first store.
        const bool newList = kind == KIND_LIST && content.empty() && !info.contentKept;
        PM_CHECK((stored == content && info.entries == entries) || newList,
                 "an untouched view stored other bytes or another count");

        const size_t shown = rowsIn(info.viewControl);
        WinSendMsg(client, WM_COMMAND, MPFROMSHORT(kind == KIND_ADDRESS_BOOK ? ADDR_CMD_ADD
                                                   : kind == KIND_TODO_LIST  ? TODO_CMD_ADD
                                                                             : LIST_CMD_ADD),
                   MPFROM2SHORT(CMDSRC_OTHER, FALSE));
        pmtest::processEvents();
        WinSendMsg(info.viewControl, CM_CLOSEEDIT, nullptr, nullptr);
        WinSendMsg(client, UM_STORE_VIEW, nullptr, nullptr);
        PM_CHECK(info.entries == shown + 1, "the rows shown and the added one are not what is stored");
        info.viewChanged = 0;
        WinSendMsg(client, WM_CLOSE, nullptr, nullptr);
        pmtest::processEvents();
    }
    if (info.viewWindow)
        WinDestroyWindow(info.viewWindow);
    pmtest::processEvents();
    std::free(info.content);
}
