/*
 * Fills the statistics window with a node's figures and runs the About box. Other parts reach the
 * window through the listener's functions, which post UM_SHOW_STATS; StatsDialogProc fills the
 * fields when that message is dispatched. The procedure records the node in g_shownNode, by which
 * showChanged and showGone ignore nodes that are not on display.
 */
#include "app/dialogs.h"

#include <cstdio>

#include "app/app_state.h"
#include "platform/pmdlg.h"
#include "program/view_protocol.h"
#include "storage/node.h"

std::string StampText(const CDATE& date, const CTIME& time)
{
    // A stamp never set (a node from a program that kept none) is all zero: nothing to show.
    if (date.year == 0 && date.month == 0 && date.day == 0)
        return std::string();
    // The date 1995, 3, 7 with the time 9, 5, 0 gives "1995/03/07  09:05:00", 20 characters and
    // the ending zero.
    char text[64];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u  %02u:%02u:%02u", static_cast<unsigned>(date.year),
                  static_cast<unsigned>(date.month), static_cast<unsigned>(date.day),
                  static_cast<unsigned>(time.hours), static_cast<unsigned>(time.minutes),
                  static_cast<unsigned>(time.seconds));
    return text;
}

namespace {

// The node whose figures the window shows, or none (the hyphens).
NodeRecord* g_shownNode = nullptr;

void setField(HWND dialog, ULONG id, const std::string& text)
{
    WinSetWindowText(WinWindowFromID(dialog, id), text.c_str());
}

void showChanged(NodeRecord* node)
{
    if (node && node == g_shownNode && app.statsDialog)
        WinPostMsg(app.statsDialog, UM_SHOW_STATS, MPFROMP(node), nullptr);
}

void showGone(NodeRecord* node)
{
    if (!node || node != g_shownNode)
        return;
    // Forgotten at once, so that a later node at the same address is not taken for this one.
    g_shownNode = nullptr;
    // These five ids are the fields UM_SHOW_STATS fills; a field added there needs this range
    // widened.
    for (ULONG id = 1003; id <= 1007; ++id)
        setField(app.statsDialog, id, "--------------------");
}

void showNode(NodeRecord* node)
{
    WinPostMsg(app.statsDialog, UM_SHOW_STATS, MPFROMP(node), nullptr);
}

void showWindow(BOOL shown)
{
    WinShowWindow(app.statsDialog, shown);
}

}  // namespace

StatisticsListener StatisticsWindowListener()
{
    StatisticsListener listener;
    listener.show = showNode;
    listener.changed = showChanged;
    listener.gone = showGone;
    listener.showWindow = showWindow;
    return listener;
}

MRESULT StatsDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        return MRFROMLONG(FALSE);
    case UM_SHOW_STATS: {
        auto* node = static_cast<NodeRecord*>(PVOIDFROMMP(mp1));
        // The message was posted, so the node may have gone since. NodeInOutline must come first,
        // before node->info is read; on failure the former figures stay.
        if (!NodeInOutline(node) || !node->info)
            return nullptr;
        g_shownNode = node;
        setField(hwnd, 1007, std::to_string(node->info->contentSize));
        setField(hwnd, 1006, std::to_string(node->info->entries));
        setField(hwnd, 1005, StampText(node->created.date, node->created.time));
        setField(hwnd, 1004, StampText(node->written.date, node->written.time));
        setField(hwnd, 1003, StampText(node->accessed.date, node->accessed.time));
        return nullptr;
    }
    case WM_COMMAND:
        // Answered here because WinDefDlgProc would dismiss the dialog on a command.
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT AboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_COMMAND:
        // Other commands, Escape's cancel included, leave the box open.
        if (SHORT1FROMMP(mp1) == 997)
            WinDismissDlg(hwnd, TRUE);
        return nullptr;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
