// Replace across the whole document: the matches of a search in node names, page texts and
// table cells, all of them one step of the outline's Undo. Names change as a rename does;
// an open view's text changes in the view, as typing would, and is stored; a closed node's
// stored content changes. A text keeps its encoding while the new characters fit it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/pmtext.h"
#include "search/document_search.h"

struct ReplaceCount {
    size_t places = 0;   // matches replaced
    size_t entries = 0;  // nodes they are in
    size_t refused = 0;  // matches left as they were: a damaged table, a text's limit
    long long grown = 0; // bytes the texts gained (negative: lost), for the results after them
};

// Every match of finder in each node (names, texts, text cells), with its replacement.
ReplaceCount ReplaceInNodes(const PmTextFinder& finder, const std::string& with, const std::vector<NodeRecord*>& nodes);

// The one match a result names, when it is still there.
ReplaceCount ReplaceHit(const PmTextFinder& finder, const std::string& with, const SearchHit& hit);

// "Replaced 37 places in 12 entries." and what was not replaced, for the Find window.
std::string ReplaceSummary(const ReplaceCount& count);
