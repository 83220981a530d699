// The outline window: the tree of the document, where nodes are added, named, deleted,
// opened, and moved through the clipboard.
#include "outline/outline_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outline/font_choice.h"
#include "outline/outline_clipboard.h"
#include "outline/outline_commands.h"
#include "outline/outline_drag.h"
#include "outline/outline_undo.h"
#include "platform/pmfont.h"
#include "platform/pmhelp.h"
#include "platform/pmstddlg.h"
#include "program/clipboard_formats.h"
#include "program/program_windows.h"
#include "program/view_protocol.h"
#include "storage/document_state.h"
#include "storage/node.h"
#include "storage/node_bytes.h"
#include "storage/tree_walk.h"

// Turns menu commands, container notifications and posted messages into changes to the document's
// tree. OutlineWindowProc passes WM_COMMAND to command and WM_CONTROL to control, and both work on
// theOutline.currentNode, which selection changes and the context menu set. A command other than
// Name first ends an open name edit, so a rename reaches the history before the next change does.
// Opening a view is posted as UM_OPEN_VIEW, so the node is checked again when the message arrives.
OutlineState theOutline;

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
constexpr USHORT CMD_MOVE_UP = OUTLINE_CMD_MOVE_UP;
constexpr USHORT CMD_MOVE_DOWN = OUTLINE_CMD_MOVE_DOWN;
constexpr USHORT CMD_MOVE_OUT = OUTLINE_CMD_MOVE_OUT;
constexpr USHORT CMD_MOVE_IN = OUTLINE_CMD_MOVE_IN;
// Names the container in three places that must agree: its creation, the WM_CONTROL filter and the
// edit request in startOrEndNameEdit.
constexpr USHORT CONTAINER_ID = 259;

// The TRUE makes the menu search its submenus for id, so the menu bar's handle is enough.
// MIA_DISABLED as the mask leaves the item's other attributes alone.
void setMenuItemEnabled(HWND menu, USHORT id, bool enabled)
{
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(MIA_DISABLED, enabled ? 0 : MIA_DISABLED));
}

// Sent, not posted: the container's CN_ENDEDIT, which records the rename and clears
// outlineEditing, is handled before this returns.
void closeEdit()
{
    if (theOutline.outlineEditing)
        WinSendMsg(theDocument.container, CM_CLOSEEDIT, nullptr, nullptr);
}

// Brings an open view to the top and shows it without activating it.
void showView(HWND view)
{
    // The zero position and size are ignored because SWP_MOVE and SWP_SIZE are not given.
    WinSetWindowPos(view, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER | SWP_SHOW);
}

// Two quick requests may both post before a view exists; openView drops the second because
// viewWindow is set by then.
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
    // Style 0 lacks WS_VISIBLE, so the frame starts hidden. Its title is the node's name at this
    // moment; CN_ENDEDIT keeps it in step after a rename.
    HWND frame = WinCreateStdWindow(mainWindow.mainClient, 0, &flags, ViewClassForKind(node->kind), node->core.pszTree,
                                    0, NULLHANDLE, ViewResourceForKind(node->kind), &client);
    if (!frame)
        return;
    // Stored before the load message is posted, so a further request finds this frame instead of
    // creating a second one.
    node->info->viewWindow = frame;
    WinPostMsg(frame, UM_LOAD_VIEW, MPFROMP(node), nullptr);
    StampNow(&node->accessed.date, &node->accessed.time);
    StatisticsNodeChanged(node);
}

void chooseFont(HWND client)
{
    if (!theDocument.rootNode)
        return;
    FATTRS chosen{};
    SHORT points = 0;
    // The dialog ran a loop of its own: the document may have changed meanwhile.
    if (!AskFont(client, theDocument.rootNode->info->font, theDocument.rootNode->info->pointSize, &chosen, &points) ||
        !theDocument.rootNode)
        return;
    // Read after the dialog, not before it, so the step holds what the root had just before the
    // change.
    const FATTRS oldFont = theDocument.rootNode->info->font;
    const SHORT oldPoints = theDocument.rootNode->info->pointSize;
    theDocument.rootNode->info->font = chosen;
    theDocument.rootNode->info->pointSize = points;
    ApplyOutlineFont();
    // The same font and size chosen again are applied but leave no step, so Undo never lands on a
    // change that did nothing.
    if (std::memcmp(&oldFont, &chosen, sizeof chosen) != 0 || oldPoints != points)
        RecordOutlineFont(oldFont, oldPoints);
}

void toggleIcons()
{
    if (!theDocument.rootNode)
        return;
    // Flips just this bit, so the same flip made twice restores the flags. The view below is
    // worked out from the new value.
    theDocument.rootNode->flags ^= NF_SHOW_ICONS;
    SetOutlineView(CV_TREE | CA_TREELINE | ((theDocument.rootNode->flags & NF_SHOW_ICONS) ? CV_ICON : CV_TEXT));
    theDocument.documentModified = TRUE;
    RecordIconToggle();
}

// The subtree goes into the history, where Undo finds it; the root counts one node fewer.
// A structural change is a change: quitting after a delete asks.
void deleteCurrent()
{
    if (!theOutline.currentNode || !theDocument.rootNode)
        return;
    // The history would refuse the root as well, but the result of RemoveSubtreeUndoably is not
    // looked at below, so this test gives the alarm.
    if (theOutline.currentNode == theDocument.rootNode) {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
        return;
    }
    RemoveSubtreeUndoably(theOutline.currentNode, SubtreeVerb::Delete);
}

void addNode(USHORT kind)
{
    if (!theDocument.rootNode)
        return;
    // Must be read before CreateNode: the step needs the parent's expansion as it was before the
    // node went in.
    const bool parentWasExpanded = theOutline.currentNode && (theOutline.currentNode->core.flRecordAttr & CRA_EXPANDED);
    if (NodeRecord* node = CreateNode(theOutline.currentNode, kind, TRUE, TRUE)) {
        ++theDocument.rootNode->info->entries;
        theDocument.documentModified = TRUE;
        // The 1 matches the increment of entries above. If entries goes from 12 to 13, the step
        // carries 1 as its share of the root's count; the two must change together.
        RecordSubtreeInsertion(node, SubtreeVerb::Add, parentWasExpanded, 1);
    }
}

// Asks the container, so neighbours come in its item order. It returns the record it was given,
// and treating that as a NodeRecord relies on core lying at the node's start.
NodeRecord* relative(NodeRecord* node, USHORT which)
{
    return static_cast<NodeRecord*>(PVOIDFROMMR(
        WinSendMsg(theDocument.container, CM_QUERYRECORD, MPFROMP(&node->core), MPFROM2SHORT(which, CMA_ITEMORDER))));
}

// Where a move command would put node: the parent and the sibling to follow (none: first).
// FALSE where it cannot go: the root stays, nothing goes beside the root, and the first
// entry has nothing to go above or into.
bool movePlace(USHORT cmd, NodeRecord* node, NodeRecord** parent, NodeRecord** prev)
{
    if (!node || node == theDocument.rootNode || !NodeInOutline(node))
        return false;
    NodeRecord* above = relative(node, CMA_PREV);
    *parent = ParentOf(node);
    switch (cmd) {
    // With siblings A, B, C, moving C up finds B above and A before that, so C follows A: A, C, B.
    // Moving B up gives no prev, which means first. A itself has nothing above and is refused.
    case CMD_MOVE_UP:
        *prev = above ? relative(above, CMA_PREV) : nullptr;
        return above != nullptr;
    // With siblings A, B, C, moving A down makes it follow B: B, A, C. The last sibling has no
    // next one and is refused.
    case CMD_MOVE_DOWN:
        *prev = relative(node, CMA_NEXT);
        return *prev != nullptr;
    // The node lands right after its old parent, one level up. A child of the root is refused,
    // since it would end up beside the root.
    case CMD_MOVE_OUT:
        if (!*parent || *parent == theDocument.rootNode || !ParentOf(*parent))
            return false;
        *prev = *parent;
        *parent = ParentOf(*parent);
        return true;
    // The sibling above becomes the parent and the node goes after its last child, or first when
    // it has none. The first sibling has no such parent and is refused.
    case CMD_MOVE_IN:
        *parent = above;
        *prev = above ? relative(above, CMA_LASTCHILD) : nullptr;
        return above != nullptr;
    default:
        return false;
    }
}

// A place that cannot be found and a move that is refused end in the same alarm. The move is tried
// only once movePlace has filled parent and prev.
void moveCurrent(USHORT cmd)
{
    NodeRecord* parent = nullptr;
    NodeRecord* prev = nullptr;
    if (!movePlace(cmd, theOutline.currentNode, &parent, &prev) ||
        !MoveSubtreeUndoably(theOutline.currentNode, parent, prev))
        WinAlarm(HWND_DESKTOP, WA_NOTE);
}

// The name and stamp of the node being renamed, kept from the moment the container asks for
// room for the new name until the edit ends.
struct PendingRename {
    // Null while no rename is pending; CN_ENDEDIT records a step only when this is the node whose
    // edit ended.
    NodeRecord* node = nullptr;
    // A copy, because CN_REALLOCPSZ frees the buffer the old name lies in.
    std::string name;
    NodeStamp written;
};
// Filled by CN_REALLOCPSZ and reset by each CN_ENDEDIT. An edit that ends without asking for room
// leaves node null and makes no step.
PendingRename g_rename;

// The same command starts and ends the edit, with outlineEditing deciding which.
void startOrEndNameEdit()
{
    if (theOutline.outlineEditing) {
        WinSendMsg(theDocument.container, CM_CLOSEEDIT, nullptr, nullptr);
        return;
    }
    if (!theOutline.currentNode)
        return;
    CNREDITDATA ed{};
    ed.cb = sizeof ed;
    ed.hwndCnr = theDocument.container;
    ed.pRecord = &theOutline.currentNode->core;
    ed.pFieldInfo = nullptr;
    ed.ppszText = &theOutline.currentNode->core.pszTree;
    // Counts the terminator: "Letters" gives 8, and a node without a name gives 1.
    ed.cbText = static_cast<ULONG>(
        std::strlen(theOutline.currentNode->core.pszTree ? theOutline.currentNode->core.pszTree : "") + 1);
    ed.id = CONTAINER_ID;
    WinSendMsg(theDocument.container, CM_OPENEDIT, MPFROMP(&ed), nullptr);
}

MRESULT command(HWND hwnd, USHORT cmd)
{
    // Ending the edit first puts the rename before this command's own step, and before a delete
    // can take the node away. Name is left out because closing here would make startOrEndNameEdit
    // open the edit again.
    if (cmd != CMD_NAME)
        closeEdit();
    switch (cmd) {
    // The node kinds serve as command ids and go to addNode unchanged, so a kind's value must
    // differ from each CMD_ value in this switch.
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
        openOrShow(hwnd, theOutline.currentNode);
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
        if (theOutline.currentNode)
            OutlineCopy(TRUE);
        return nullptr;
    case CMD_COPY:
        if (theOutline.currentNode)
            OutlineCopy(FALSE);
        return nullptr;
    // Called even without a current node, unlike Paste after, which needs a node to follow.
    case CMD_PASTE:
        OutlinePaste(FALSE);
        return nullptr;
    case CMD_PASTE_AFTER:
        if (theOutline.currentNode)
            OutlinePaste(TRUE);
        return nullptr;
    case CMD_MOVE_UP:
    case CMD_MOVE_DOWN:
    case CMD_MOVE_OUT:
    case CMD_MOVE_IN:
        moveCurrent(cmd);
        return nullptr;
    default:
        return nullptr;
    }
}

// The menu is the frame's menu bar or the pop-up menu being shown.
void initMenu(USHORT submenu, HWND shown)
{
    SetActiveHelpWindow(theOutline.outlineFrame);
    HWND menu = shown ? shown : WinWindowFromID(theOutline.outlineFrame, FID_MENU);
    switch (submenu) {
    case CMD_EDIT_MENU: {
        const undo::History& history = OutlineHistory();
        // The temporary string lives until the end of the statement, and WinSendMsg returns only
        // after the menu has handled it. A posted message would outlive the text.
        WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(CMD_UNDO), MPFROMP(OutlineUndoMenuText(false).c_str()));
        WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(CMD_REDO), MPFROMP(OutlineUndoMenuText(true).c_str()));
        setMenuItemEnabled(menu, CMD_UNDO, history.canUndo());
        setMenuItemEnabled(menu, CMD_REDO, history.canRedo());
        // Asked each time the menu opens, since other programs can change the clipboard in
        // between.
        bool paste = ClipboardHasFormat(theOutline.outlineClient, clipboardFormats.atomTree);
        setMenuItemEnabled(menu, CMD_PASTE, paste);
        setMenuItemEnabled(menu, CMD_PASTE_AFTER, paste);
        bool notRoot = theOutline.currentNode != theDocument.rootNode;
        setMenuItemEnabled(menu, CMD_CUT, notRoot);
        setMenuItemEnabled(menu, CMD_COPY, notRoot);
        setMenuItemEnabled(menu, CMD_DELETE, notRoot);
        // Uses the same test as moveCurrent, so an item is enabled just where movePlace finds a
        // place. The places found are thrown away.
        for (USHORT move : {CMD_MOVE_UP, CMD_MOVE_DOWN, CMD_MOVE_OUT, CMD_MOVE_IN}) {
            NodeRecord* parent = nullptr;
            NodeRecord* prev = nullptr;
            setMenuItemEnabled(menu, move, movePlace(move, theOutline.currentNode, &parent, &prev));
        }
        break;
    }
    case CMD_VIEW_MENU:
        // The text names what the command will do, not the present state: with icons shown it
        // reads "Hide".
        WinSendMsg(menu, MM_SETITEMTEXT, MPFROMSHORT(CMD_ICON),
                   MPFROMP(theDocument.rootNode && (theDocument.rootNode->flags & NF_SHOW_ICONS) ? "Hide ~Icons "
                                                                                                 : "Show ~Icons "));
        break;
    default:
        break;
    }
}

void contextMenu(HWND hwnd, NodeRecord* node)
{
    if (!node)
        return;
    // Set before the menu appears, so the command picked from it acts on the node under the
    // pointer.
    theOutline.currentNode = node;
    WinSendMsg(theDocument.container, CM_SETRECORDEMPHASIS, MPFROMP(&node->core), MPFROM2SHORT(TRUE, CRA_SELECTED));
    HWND menu = WinLoadMenu(hwnd, NULLHANDLE, 258);
    if (!menu)
        return;
    POINTL p;
    WinQueryPointerPos(HWND_DESKTOP, &p);
    // The pointer position is in desktop coordinates, while WinPopupMenu takes them relative to
    // its parent window, hwnd.
    WinMapWindowPoints(HWND_DESKTOP, hwnd, &p, 1);
    WinPopupMenu(hwnd, hwnd, menu, p.x, p.y, 0,
                 PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}

MRESULT control(HWND hwnd, USHORT code, MPARAM mp2)
{
    switch (code) {
    case CN_ENTER: {
        auto* nre = static_cast<NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2));
        // Enter without a record under it falls back to the current node.
        auto* node = nre && nre->pRecord ? reinterpret_cast<NodeRecord*>(nre->pRecord) : theOutline.currentNode;
        if (node)
            StatisticsShowNode(node);
        // During a name edit this only ends the edit; no view is opened.
        if (theOutline.outlineEditing) {
            closeEdit();
            return MRFROMLONG(TRUE);
        }
        openOrShow(hwnd, node);
        return MRFROMLONG(TRUE);
    }
    case CN_EMPHASIS: {
        auto* nre = static_cast<NOTIFYRECORDEMPHASIS*>(PVOIDFROMMP(mp2));
        // The mask tells which emphasis changed. Changes to the cursor or in-use marks alone leave
        // currentNode as it was.
        if (nre && nre->pRecord && (nre->fEmphasisMask & CRA_SELECTED)) {
            theOutline.currentNode = reinterpret_cast<NodeRecord*>(nre->pRecord);
            StatisticsShowNode(theOutline.currentNode);
        }
        return nullptr;
    }
    // The flag is set here and not in startOrEndNameEdit because the user can also start an edit
    // directly in the container with the mouse.
    case CN_BEGINEDIT:
        theOutline.outlineEditing = TRUE;
        return MRFROMLONG(TRUE);
    // Comes before the container writes the new name: TRUE lets it copy the text into pszTree,
    // FALSE refuses it. The old name and stamp must be saved before the buffer is freed and the
    // stamp renewed.
    case CN_REALLOCPSZ: {
        auto* ed = static_cast<CNREDITDATA*>(PVOIDFROMMP(mp2));
        if (!ed || !ed->pRecord || ed->cbText == 0)
            return MRFROMLONG(FALSE);
        auto* node = reinterpret_cast<NodeRecord*>(ed->pRecord);
        g_rename.node = node;
        g_rename.name = node->core.pszTree ? node->core.pszTree : "";
        g_rename.written = node->written;
        // Not realloc: the old name may lie in the document's blocks.
        char* name = static_cast<char*>(std::calloc(1, ed->cbText));
        // The old name is still in place here, because it is freed only after the new buffer
        // exists. Clearing node keeps CN_ENDEDIT from recording a rename that did not happen.
        if (!name) {
            g_rename.node = nullptr;
            return MRFROMLONG(FALSE);
        }
        FreeNodeBytes(node->core.pszTree);
        node->core.pszTree = name;
        theDocument.documentModified = TRUE;
        StampNow(&node->written.date, &node->written.time);
        return MRFROMLONG(TRUE);
    }
    case CN_ENDEDIT: {
        theOutline.outlineEditing = FALSE;
        auto* ed = static_cast<CNREDITDATA*>(PVOIDFROMMP(mp2));
        auto* node = ed && ed->pRecord ? reinterpret_cast<NodeRecord*>(ed->pRecord) : nullptr;
        // By now the container has written the new text into pszTree, so an open view can take it
        // as its title.
        if (node && node->info && node->info->viewWindow)
            WinSetWindowText(node->info->viewWindow, node->core.pszTree);
        if (node && node == theDocument.rootNode)
            ShowRootInTitle();
        if (node && node == g_rename.node)
            RecordRename(node, g_rename.name.c_str(), g_rename.written);
        g_rename = PendingRename();
        StatisticsNodeChanged(node);
        return MRFROMLONG(TRUE);
    }
    case CN_HELP:
        if (mainWindow.helpInstance)
            WinSendMsg(mainWindow.helpInstance, HM_DISPLAY_HELP, MPFROMSHORT(268), MPFROMSHORT(HM_RESOURCEID));
        return nullptr;
    case CN_CONTEXTMENU:
        if (!mp2)
            return nullptr;
        contextMenu(hwnd, reinterpret_cast<NodeRecord*>(PVOIDFROMMP(mp2)));
        return MRFROMLONG(TRUE);
    // The answer is returned unchanged, because the container acts on it, for instance to learn
    // whether a drop is allowed.
    case CN_INITDRAG:
    case CN_DRAGOVER:
    case CN_DRAGLEAVE:
    case CN_DROP:
        return OutlineDragNotification(code, mp2);
    default:
        return nullptr;
    }
}

}  // namespace

// Reads the container's settings first and writes back only the window attributes, as
// CMA_FLWINDOWATTR asks, so the title and the rest stay.
void SetOutlineView(ULONG windowAttributes)
{
    CNRINFO info{};
    info.cb = sizeof info;
    WinSendMsg(theDocument.container, CM_QUERYCNRINFO, MPFROMP(&info), MPFROMLONG(sizeof info));
    info.flWindowAttr = windowAttributes;
    WinSendMsg(theDocument.container, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
}

void ApplyOutlineFont()
{
    if (!theDocument.rootNode || !theDocument.rootNode->info)
        return;
    const NodeInfo* root = theDocument.rootNode->info;
    // One byte longer than the face name and zeroed, so the text is terminated even when the name
    // fills all FACESIZE bytes.
    char face[FACESIZE + 1] = {};
    std::memcpy(face, root->font.szFacename, FACESIZE);
    char text[FACESIZE + 16];
    // PM takes a font as size, dot and face: 10 points of Helv becomes "10.Helv". The length
    // passed below counts the terminator.
    std::snprintf(text, sizeof text, "%d.%s", root->pointSize, face);
    WinSetPresParam(theDocument.container, PP_FONTNAMESIZE, static_cast<ULONG>(std::strlen(text) + 1), text);
}

void ShowRootInTitle()
{
    if (!theDocument.rootNode)
        return;
    std::string title =
        std::string("PM Tessary - ") + (theDocument.rootNode->core.pszTree ? theDocument.rootNode->core.pszTree : "");
    WinSetWindowText(mainWindow.mainFrame, title.c_str());
}

// Needs an open document, since the font and size are read from the root's info.
DocumentHeader OutlineDocumentHeader()
{
    // StoreViewPlacement works on a NodeInfo, and these two frames belong to no node, so a scratch
    // one carries the window in and the placement out.
    auto placement = [](HWND frame) {
        NodeInfo scratch{};
        scratch.viewWindow = frame;
        StoreViewPlacement(&scratch);
        return scratch.placement;
    };
    DocumentHeader header;
    header.mainPlacement = placement(mainWindow.mainFrame);
    header.outlinePlacement = placement(theOutline.outlineFrame);
    header.outlineFont = theDocument.rootNode->info->font;
    header.outlinePointSize = theDocument.rootNode->info->pointSize;
    return header;
}

MRESULT OutlineWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE: {
        // Created with no size; WM_SIZE then fits it to the client area.
        theDocument.container =
            WinCreateWindow(hwnd, WC_CONTAINER, nullptr, WS_VISIBLE | CCS_EXTENDSEL | CCS_AUTOPOSITION, 0, 0, 0, 0,
                            hwnd, HWND_TOP, CONTAINER_ID, nullptr, nullptr);
        CNRINFO info{};
        info.cb = sizeof info;
        static char title[] = "My ConTainer";
        info.pszCnrTitle = title;
        info.flWindowAttr = CV_TREE | CV_ICON | CA_TREELINE;
        WinSendMsg(theDocument.container, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_CNRTITLE | CMA_FLWINDOWATTR));
        LoadNodeIcons();
        return nullptr;
    }
    case WM_SIZE:
        WinSetWindowPos(WinWindowFromID(hwnd, CONTAINER_ID), HWND_TOP, 0, 0, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2),
                        SWP_MOVE | SWP_SIZE);
        return nullptr;
    case WM_ACTIVATE:
        // The low word of mp1 is nonzero on activation; on deactivation the help window is
        // cleared.
        SetActiveHelpWindow(SHORT1FROMMP(mp1) ? theOutline.outlineFrame : NULLHANDLE);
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
    // TRUE has the frame fill the background with the system window colour.
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
