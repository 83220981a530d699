// Nodes: one container record per entry of the outline, with its kind, flags, stamps and
// information block; and the small operations every part of the program uses on nodes.
#pragma once

#include "platform/pmcnr.h"
#include "storage/node_fields.h"
#include "storage/node_flags.h"

struct FONTDLG;

// A kind is also the command id of its Add item and the resource id of its view.
constexpr ULONG KIND_ROOT = 258;
constexpr ULONG KIND_BOOK = 260;
constexpr ULONG KIND_CHAPTER = 261;
constexpr ULONG KIND_SECTION = 262;
constexpr ULONG KIND_PAGE = 263;
constexpr ULONG KIND_ADDRESS_BOOK = 264;
constexpr ULONG KIND_TODO_LIST = 265;
constexpr ULONG KIND_LIST = 266;

struct SearchRequest;    // the page view's search request
struct DateEditRequest;  // the to-do view's Edit Date request

struct NodeInfo {
    HWND viewWindow;              // frame of the open view, or none
    HWND viewControl;             // the MLE of a page, the container of a list
    SearchRequest* searchState;   // page views
    DateEditRequest* dateEdit;    // to-do views
    SWP placement;
    FATTRS font;
    SHORT pointSize;
    LONG splitBar;
    ULONG viewChanged;
    ULONG viewEditing;
    ULONG entries;
    ULONG contentSize;
    BYTE* content;                // contentSize bytes (malloc), or none
    ULONG infoFlags;
    ULONG spare;
    FIELDINFO* editColumn;
    // Table views: the content could not be shown whole (damaged, or no memory), and no row
    // has changed since, so a store keeps the loaded bytes as they are.
    ULONG contentKept;
};

struct NodeRecord {
    RECORDCORE core;  // pszTree: the name, a malloc'd zero-terminated string the node owns
    ULONG kind;
    ULONG flags;
    ULONG reserved;
    NodeStamp created;
    NodeStamp written;
    NodeStamp accessed;
    NodeInfo* info;
};

// A font as a new node takes it: the main window's, asked once for many nodes.
struct NodeFont {
    FATTRS font;
    SHORT pointSize;
};

// Allocates a node; with insert, appends it as the last child of parent (none: top level)
// and expands parent; with initialise, names it "#n", stamps it and gives it the main
// window's font. The information block comes from allocateZeroed when given (zeroed bytes),
// else the ordinary heap. Answers none when memory cannot be had (nothing is left behind).
NodeRecord* CreateNode(NodeRecord* parent, ULONG kind, BOOL insert, BOOL initialise,
                       void* (*allocateZeroed)(size_t bytes) = nullptr);

// Gives a node made by CreateNode the fields a document file or a transfer buffer carried:
// flags, stamps, its own copy of the name and, when there is content, a copy of it with
// what goes with it. The copies come from allocate (the ordinary heap when none). FALSE
// when memory could not be had; the caller discards the node.
bool FillNode(NodeRecord* node, const NodeFields& f, void* (*allocate)(size_t bytes) = nullptr);

// Inserts a node into the outline under parent (none: the top level) after order (a
// sibling, RECORD_FIRST() or RECORD_END()). Answers what the container answers (0: refused).
ULONG InsertNode(HWND container, NodeRecord* node, NodeRecord* parent, PRECORDCORE order);

// Frees what a node owns (name, content, information block) but not the record itself,
// which the container frees when it is removed. What a node owns is freed with
// FreeNodeBytes (storage/node_bytes.h), never free(): it may lie in the document's blocks.
void FreeNodeBlocks(NodeRecord* node);

// Replaces the node's name with a copy of length bytes (a zero is added); 0 without memory.
int SetNodeNameBytes(NodeRecord* node, const char* bytes, size_t length);

void LoadNodeIcons();
HPTR IconForKind(ULONG kind);

// Current date and time into either word; a null pointer skips that word.
void StampNow(CDATE* date, CTIME* time);

// Fills font from window's current font; answers the size in whole points.
SHORT CaptureFont(HWND window, FATTRS* font);
NodeFont MainWindowFont();

// Makes the font dialog start on this font, in this size, so that OK without a change
// changes nothing.
void PrepareFontDialog(FONTDLG* dialog, const FATTRS& font, SHORT pointSize);

void RestoreViewPlacement(NodeInfo* info);
void StoreViewPlacement(NodeInfo* info);

// Whether the node is in the outline now. Messages posted about a node ask this first: by
// the time they arrive the node may have been deleted and its memory given back.
BOOL NodeInOutline(const NodeRecord* node);

// Tree queries on the outline's container, in item order; none at the ends.
NodeRecord* FirstChild(NodeRecord* node);
NodeRecord* NextSibling(NodeRecord* node);
NodeRecord* ParentOf(NodeRecord* node);

// The view class and resource id for a kind.
const char* ViewClassForKind(ULONG kind);
ULONG ViewResourceForKind(ULONG kind);
