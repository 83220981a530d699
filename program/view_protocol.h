// What the outline and the document say to the views, and what a view tells the statistics
// window. Every view class answers these messages.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pmwin.h"

struct NodeRecord;

constexpr ULONG UM_LOAD_VIEW = WM_USER + 1;
constexpr ULONG UM_STORE_VIEW = WM_USER + 2;
constexpr ULONG UM_OPEN_VIEW = WM_USER + 3;
constexpr ULONG UM_FIND = WM_USER + 4;
// Sent to a view: TRUE when it holds changes not yet stored into its node.
constexpr ULONG UM_QUERY_VIEW_CHANGED = WM_USER + 5;
// Sent to a view: its present content, as a store would put it into its node, without
// storing anything (no stamp, flag, placement or content of the node changes). mp1: the
// ViewContent to fill. TRUE when filled; FALSE leaves the node's stored content standing.
constexpr ULONG UM_QUERY_VIEW_CONTENT = WM_USER + 6;
struct ViewContent {
    std::vector<uint8_t> bytes;
    ULONG entries = 0;
    LONG splitBar = 0;
};

// The statistics window, as the main window registers it at start-up (none: nothing shows).
struct StatisticsListener {
    void (*show)(NodeRecord* node) = nullptr;     // a node was selected: its figures
    void (*changed)(NodeRecord* node) = nullptr;  // stored, renamed, opened
    void (*gone)(NodeRecord* node) = nullptr;     // deleted
    void (*showWindow)(BOOL shown) = nullptr;     // the window shown or hidden
};
void SetStatisticsListener(const StatisticsListener& listener);

// The statistics window follows the node it shows: after that node changed (stored,
// renamed, opened) it shows the present figures; after it is deleted, the empty hyphens.
void StatisticsShowNode(NodeRecord* node);
void StatisticsNodeChanged(NodeRecord* node);
void StatisticsNodeGone(NodeRecord* node);
void ShowStatisticsWindow(BOOL shown);
