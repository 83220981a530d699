// Find across the whole document: node names, the text of every page-like node and every
// text and date cell of every table, as the document stands (an open view's text and rows,
// which may be newer than the node's content). The search runs in steps so that a window
// can do it in slices between keys; it reads and changes nothing it is not asked to.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pmcnr.h"
#include "platform/pmtext.h"
#include "storage/node.h"

struct ListKind;

enum class HitPlace { Name, Text, Cell };

struct SearchHit {
    NodeRecord* node;     // ask NodeInOutline before using it
    ULONG kind;           // the node's kind when found, checked again when opened
    HitPlace place;
    size_t begin, end;    // Text: the match's bytes in the text (the editor's insertion points)
    ULONG row;            // Cell: the row in item order
    PRECORDCORE record;   // Cell of an open view: its row record, checked before use
    std::string path;     // the node's path in the outline, "Home › Recipes › Soups"
    std::string where;    // "Name", "Line 12", "Phone Number, row 3"
    std::string before, match, after;  // the line or cell around the match, UTF-8
    size_t column = 0;    // Cell: the column in the kind's order
    bool replaced = false;  // by the Find window's Replace
};

class DocumentSearch {
public:
    DocumentSearch(const char* typed, size_t length, bool caseSensitive, bool wholeWords, bool regex = false);

    bool empty() const { return finder_.empty(); }
    const std::string& error() const { return finder_.error(); }
    // Lists the nodes from top to bottom of the outline; the nodes added later are not searched.
    void start();
    // Searches whole nodes until about budget bytes were read; appends the hits. False: done.
    bool step(size_t budget, std::deque<SearchHit>& out);
    bool done() const { return next_ >= nodes_.size(); }

private:
    void searchNode(NodeRecord* node, std::deque<SearchHit>& out, size_t* cost);
    void searchText(NodeRecord* node, const char* data, size_t length, std::deque<SearchHit>& out);
    void searchTable(NodeRecord* node, std::deque<SearchHit>& out, size_t* cost);
    struct Headings;
    void searchRow(NodeRecord* node, const ListKind& kind, Headings& headings, const RECORDCORE* row, ULONG index,
                   PRECORDCORE live, std::deque<SearchHit>& out, size_t* cost);

    const std::string& dateText(const CDATE& date);

    PmTextFinder finder_;
    // Dates as shown, by their word: formatting one costs more than searching it, and a
    // table's rows share few dates.
    std::unordered_map<uint32_t, std::string> dates_;
    std::vector<CNRTREEENTRY> nodes_;  // the outline as it was when the search began
    size_t next_ = 0;
};

// The node's path from the top of the outline, names shown as text, joined by " › ".
std::string NodePath(NodeRecord* node);
