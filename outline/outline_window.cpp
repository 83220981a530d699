// The outline window: the tree of the document, where nodes are added, named, deleted,
// opened, and moved through the clipboard.
#include "outline/outline_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/font_choice.h"
#include "outline/node.h"
#include "outline/outline_clipboard.h"
#include "outline/outline_commands.h"
#include "outline/outline_undo.h"
#include "platform/pmfont.h"
#include "platform/pmhelp.h"
#include "platform/pmstddlg.h"
#include "storage/tree_walk.h"

namespace {

constexpr USHORT CMD_ADD_MENU = OUTLINE_CMD_ADD_MENU;
constexpr USHORT CMD_EDIT_MENU = OUTLINE_CMD_EDIT_MENU;
constexpr USHORT CMD_CUT = OUTLINE_CMD_CUT;
constexpr USHORT CMD_COPY = OUTLINE_CMD_COPY;
constexpr USHORT CMD_PASTE = OUTLINE_CMD_PASTE;
constexpr USHORT CMD_PASTE_AFTER = OUTLINE_CMD_PASTE_AFTER;
constexpr USHORT CMD_DELETE = OUTLINE_CMD_DELETE;
constexpr USHORT CMD_DETAIL = OUTLINE_CMD_DETAIL;
constexpr USHORT CMD_NAME = OUTLINE_CMD_NAME;
constexpr USHORT CMD_UNDO = OUTLINE_CMD_UNDO;
constexpr USHORT CMD_REDO = OUTLINE_CMD_REDO;
constexpr USHORT CMD_VIEW_MENU = OUTLINE_CMD_VIEW_MENU;
constexpr USHORT CMD_ICON = OUTLINE_CMD_ICON;
constexpr USHORT CMD_FONT = OUTLINE_CMD_FONT;
constexpr USHORT CONTAINER_ID = 259;

void setMenuItemEnabled(HWND menu, USHORT id, bool enabled)
{
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

void closeEdit()
{
    if (app.outlineEditing)
        WinSendMsg(app.container, CM_CLOSEEDIT, nullptr, nullptr);
}

// Brings an open view to the top and shows it without activating it.
void showView(HWND view)
{
    WinSetWindowPos(view, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
}

void openOrShow(HWND client, NodeRecord* node)
{
    if (!node || !node->info)
        return;
    if (node->info->viewWindow)
        showView(node->info->viewWindow);
    else
        WinPostMsg(client, UM_OPEN_VIEW, MPFROMP(node), nullptr);
}

void openView(NodeRecord* node)
{
    // The node may have been deleted since the message was posted.
    if (!NodeInOutline(node) || !node->info || node->info->viewWindow)
        return;
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_NOBYTEALIGN | FCF_ICON |
                  FCF_ACCELTABLE;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(app.mainClient, 0, &flags, ViewClassForKind(node->kind), node->core.pszTree, 0,
                                    NULLHANDLE, ViewResourceForKind(node->kind), &client);
    if (!frame)
        return;
    node->info->viewWindow = frame;
    WinPostMsg(frame, UM_LOAD_VIEW, MPFROMP(node), nullptr);
    StampNow(&node->accessed.date, &node->accessed.time);
    StatisticsNodeChanged(node);
}

void chooseFont(HWND client)
{
    if (!app.rootNode)
        return;
    FATTRS chosen{};
    SHORT points = 0;
    // The dialog ran a loop of its own: the document may have changed meanwhile.
    if (!AskFont(client, app.rootNode->info->font, app.rootNode->info->pointSize, &chosen, &points) || !app.rootNode)
        return;
    const FATTRS oldFont = app.rootNode->info->font;
    const SHORT oldPoints = app.rootNode->info->pointSize;
    app.rootNode->info->font = chosen;
    app.rootNode->info->pointSize = points;
    ApplyOutlineFont();
    if (std::memcmp(&oldFont, &chosen, sizeof chosen) != 0 || oldPoints != points)
        RecordOutlineFont(oldFont, oldPoints);
}

void toggleIcons()
{
    if (!app.rootNode)
        return;
    app.rootNode->flags ^= NF_SHOW_ICONS;
    SetOutlineView(CV_TREE | CA_TREELINE | ((app.rootNode->flags & NF_SHOW_ICONS) ? CV_ICON : CV_TEXT));
    app.documentModified = TRUE;
    RecordIconToggle();
}

// The subtree goes into the history, where Undo finds it; the root counts one node fewer.
// A structural change is a change: quitting after a delete asks.
void deleteCurrent()
{
    if (!app.currentNode || !app.rootNode)
        return;
    if (app.currentNode == app.rootNode) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return;
    }
    RemoveSubtreeUndoably(app.currentNode, SubtreeVerb::Delete);
}

void addNode(USHORT kind)
{
    if (!app.rootNode)
        return;
    const bool parentWasExpanded = app.currentNode && (app.currentNode->core.flRecordAttr & CRA_EXPANDED);
    if (NodeRecord* node = CreateNode(app.currentNode, kind, TRUE, TRUE)) {
        ++app.rootNode->info->entries;
        app.documentModified = TRUE;
        RecordSubtreeInsertion(node, SubtreeVerb::Add, parentWasExpanded, 1);
    }
}

// The name and stamp of the node being renamed, kept from the moment the container asks for
// room for the new name until the edit ends.
struct PendingRename {
    NodeRecord* node = nullptr;
    std::string name;
    NodeStamp written;
};
PendingRename g_rename;

void startOrEndNameEdit()
{
    if (app.outlineEditing) {
        WinSendMsg(app.container, CM_CLOSEEDIT, nullptr, nullptr);
        return;
    }
    if (!app.currentNode)
        return;
    CNREDITDATA ed{};
    ed.cb = sizeof ed;
    ed.hwndCnr = app.container;
    ed.pRecord = &app.currentNode->core;
    ed.pFieldInfo = nullptr;
    ed.ppszText = &app.currentNode->core.pszTree;
    ed.cbText = static_cast<ULONG>(std::strlen(app.currentNode->core.pszTree ? app.currentNode->core.pszTree : "") + 1);
    ed.id = CONTAINER_ID;
    WinSendMsg(app.container, CM_OPENEDIT, MPFROMP(&ed), nullptr);
}

MRESULT command(HWND hwnd, USHORT cmd)
{
    if (cmd != CMD_NAME)
        closeEdit();
    switch (cmd) {
    case KIND_BOOK:
    case KIND_CHAPTER:
    case KIND_SECTION:
    case KIND_PAGE:
    case KIND_ADDRESS_BOOK:
    case KIND_TODO_LIST:
    case KIND_LIST:
        addNode(cmd);
        return nullptr;
    case CMD_UNDO:
        OutlineUndo();
        return nullptr;
    case CMD_REDO:
        OutlineRedo();
        return nullptr;
    case CMD_DELETE:
        deleteCurrent();
        return nullptr;
    case CMD_DETAIL:
        openOrShow(hwnd, app.currentNode);
        return nullptr;
    case CMD_NAME:
        startOrEndNameEdit();
        return nullptr;
    case CMD_ICON:
        toggleIcons();
        return nullptr;
    case CMD_FONT:
        chooseFont(hwnd);
        return nullptr;
    case CMD_CUT:
        if (app.currentNode)
            OutlineCopy(TRUE);
        return nullptr;
    case CMD_COPY:
        if (app.currentNode)
            OutlineCopy(FALSE);
        return nullptr;
    case CMD_PASTE:
        OutlinePaste(FALSE);
        return nullptr;
    case CMD_PASTE_AFTER:
        if (app.currentNode)
            OutlinePaste(TRUE);
        return nullptr;
    default:
        return nullptr;
    }
}

// The menu is the frame's menu bar or the pop-up menu being shown.
void initMenu(USHORT submenu, HWND shown)
{
    SetActiveHelpWindow(app.outlineFrame);
    HWND menu = shown ? shown : WinWindowFromID(app.outlineFrame, FID_MENU);
    switch (submenu) {
    case CMD_EDIT_MENU: {
        const undo::History& history = OutlineHistory();
        WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(CMD_UNDO), MPFROMP(OutlineUndoMenuText(false).c_str()));
        WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(CMD_REDO), MPFROMP(OutlineUndoMenuText(true).c_str()));
        setMenuItemEnabled(menu, CMD_UNDO, history.canUndo());
        setMenuItemEnabled(menu, CMD_REDO, history.canRedo());
        bool paste = ClipboardHasFormat(app.outlineClient, app.atomTree);
        setMenuItemEnabled(menu, CMD_PASTE, paste);
        setMenuItemEnabled(menu, CMD_PASTE_AFTER, paste);
        bool notRoot = app.currentNode != app.rootNode;
        setMenuItemEnabled(menu, CMD_CUT, notRoot);
        setMenuItemEnabled(menu, CMD_COPY, notRoot);
        setMenuItemEnabled(menu, CMD_DELETE, notRoot);
        break;
    }
    case CMD_VIEW_MENU:
        WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(CMD_ICON),
                   MPFROMP(app.rootNode && (app.rootNode->flags & NF_SHOW_ICONS) ? "Hide ~Icons " : "Show ~Icons "));
        break;
    default:
        break;
    }
}

void contextMenu(HWND hwnd, NodeRecord* node)
{
    if (!node)
        return;
    app.currentNode = node;
    WinSendMsg(app.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core), MPFROM2SHORT(TRUE, CRA_SELECTED));
    HWND menu = WinLoadMenu(hwnd, NULLHANDLE, 258);
    if (!menu)
        return;
    POINTL p;
    WinQueryPointerPos(HWND_DESKTOP, &p);
    WinMapWindowPoints(HWND_DESKTOP, hwnd, &p, 1);
    WinPopupMenu(hwnd, hwnd, menu, p.x, p.y, 0,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}

MRESULT control(HWND hwnd, USHORT code, MPARAM mp2)
{
    switch (code) {
    case CN_ENTER: {
        auto* nre = static_cast<NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2));
        auto* node = nre && nre->pRecord ? reinterpret_cast<NodeRecord*>(nre->pRecord) : app.currentNode;
        if (node)
            WinPostMsg(app.statsDialog, UM_SHOW_STATS, MPFROMP(node), nullptr);
        if (app.outlineEditing) {
            closeEdit();
            return MRFROMLONG(TRUE);
        }
        openOrShow(hwnd, node);
        return MRFROMLONG(TRUE);
    }
    case CN_EMPHASIS: {
        auto* nre = static_cast<NOTIFYRECORDEMPHASIS*>(PVOIDFROMMP(mp2));
        if (nre && nre->pRecord && (nre->fEmphasisMask & CRA_SELECTED)) {
            app.currentNode = reinterpret_cast<NodeRecord*>(nre->pRecord);
            WinPostMsg(app.statsDialog, UM_SHOW_STATS, MPFROMP(app.currentNode), nullptr);
        }
        return nullptr;
    }
    case CN_BEGINEDIT:
        app.outlineEditing = TRUE;
        return MRFROMLONG(TRUE);
    case CN_REALLOCPSZ: {
        auto* ed = static_cast<CNREDITDATA*>(PVOIDFROMMP(mp2));
        if (!ed || !ed->pRecord || ed->cbText == 0)
            return MRFROMLONG(FALSE);
        auto* node = reinterpret_cast<NodeRecord*>(ed->pRecord);
        g_rename.node = node;
        g_rename.name = node->core.pszTree ? node->core.pszTree : "";
        g_rename.written = node->written;
        char* name = static_cast<char*>(std::realloc(node->core.pszTree, ed->cbText));
        if (!name) {
            g_rename.node = nullptr;
            return MRFROMLONG(FALSE);
        }
        std::memset(name, 0, ed->cbText);
        node->core.pszTree = name;
        app.documentModified = TRUE;
        StampNow(&node->written.date, &node->written.time);
        return MRFROMLONG(TRUE);
    }
    case CN_ENDEDIT: {
        app.outlineEditing = FALSE;
        auto* ed = static_cast<CNREDITDATA*>(PVOIDFROMMP(mp2));
        auto* node = ed && ed->pRecord ? reinterpret_cast<NodeRecord*>(ed->pRecord) : nullptr;
        if (node && node->info && node->info->viewWindow)
            WinSetWindowText(node->info->viewWindow, node->core.pszTree);
        if (node && node == app.rootNode)
            ShowRootInTitle();
        if (node && node == g_rename.node)
            RecordRename(node, g_rename.name.c_str(), g_rename.written);
        g_rename = PendingRename();
        StatisticsNodeChanged(node);
        return MRFROMLONG(TRUE);
    }
    case CN_HELP:
        if (app.helpInstance)
            WinSendMsg(app.helpInstance, HM_DISPLAY_HELP, MPFROMSHORT(268), MPFROMSHORT(HM_RESOURCEID));
        return nullptr;
    case CN_CONTEXTMENU:
        if (!mp2)
            return nullptr;
        contextMenu(hwnd, reinterpret_cast<NodeRecord*>(PVOIDFROMMP(mp2)));
        return MRFROMLONG(TRUE);
    default:
        return nullptr;
    }
}

}  // namespace

void SetOutlineView(ULONG windowAttributes)
{
    CNRINFO info{};
    info.cb = sizeof info;
    WinSendMsg(app.container, CM_QUERYCNRINFO, MPFROMP(&info), MPFROMLONG(sizeof info));
    info.flWindowAttr = windowAttributes;
    WinSendMsg(app.container, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
}

void ApplyOutlineFont()
{
    if (!app.rootNode || !app.rootNode->info)
        return;
    const NodeInfo* root = app.rootNode->info;
    char face[FACESIZE + 1] = {};
    std::memcpy(face, root->font.szFacename, FACESIZE);
    char text[FACESIZE + 16];
    std::snprintf(text, sizeof text, "%d.%s", root->pointSize, face);
    WinSetPresParam(app.container, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(text) + 1), text);
}

void ShowRootInTitle()
{
    if (!app.rootNode)
        return;
    std::string title = std::string("PM Tessary - ") + (app.rootNode->core.pszTree ? app.rootNode->core.pszTree : "");
    WinSetWindowText(app.mainFrame, title.c_str());
}

MRESULT OutlineWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE: {
        app.container = WinCreateWindow(hwnd, WC_CONTAINER, nullptr, WS_VISIBLE | CCS_EXTENDSEL | CCS_AUTOPOSITION, 0,
                                        0, 0, 0, hwnd, HWND_TOP, CONTAINER_ID, nullptr, nullptr);
        CNRINFO info{};
        info.cb = sizeof info;
        static char title[] = "My ConTainer";
        info.pszCnrTitle = title;
        info.flWindowAttr = CV_TREE | CV_ICON | CA_TREELINE;
        WinSendMsg(app.container, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_CNRTITLE | CMA_FLWINDOWATTR));
        LoadNodeIcons();
        return nullptr;
    }
    case WM_SIZE:
        WinSetWindowPos(WinWindowFromID(hwnd, CONTAINER_ID), HWND_TOP, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                        SWP_MOVE | SWP_SIZE);
        return nullptr;
    case WM_ACTIVATE:
        SetActiveHelpWindow(SHORT1FROMMP(mp1) ? app.outlineFrame : NULLHANDLE);
        return nullptr;
    case WM_INITMENU:
        initMenu(SHORT1FROMMP(mp1), HWNDFROMMP(mp2));
        return nullptr;
    case WM_COMMAND:
        return command(hwnd, SHORT1FROMMP(mp1));
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) != CONTAINER_ID)
            return nullptr;
        return control(hwnd, SHORT2FROMMP(mp1), mp2);
    case UM_OPEN_VIEW:
        openView(static_cast<NodeRecord*>(PVOIDFROMMP(mp1)));
        return nullptr;
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
