// The width of the tree view's one column: as wide as the widest row a person can scroll to,
// kept up to date as rows come, go, change their names and are shown or hidden by expanding
// and collapsing, at the cost of the rows that change and their parents. A row is measured
// once and its width kept in its record. Each record with children keeps the widest row of
// its subtree as it shows when the record is open (RecordNode::belowWidth), so that opening
// or closing a parent changes one figure and the figures up its parents, whatever the
// number of rows below it. A parent of many children also keeps how many of them reach each
// width, so that the next widest is known without looking at the others when the widest goes.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "container/container_records.h"

namespace pm {

class NameColumn {
public:
    // The width of a row's icon and name, without its indentation.
    using Measure = std::function<int(RecordNode*)>;

    NameColumn(RecordStore& store, Measure measure) : store_(store), measure_(std::move(measure)) {}

    // Every shown row measured again (font, icons, indentation changed; or the counting starts).
    void rebuild(int indentation, bool rootDecorated);
    // Nothing counted: the tree view is not in use.
    void stop();
    bool active() const { return active_; }

    // The records of one insertion (one parent), once they are in.
    void inserted(const std::vector<RecordNode*>& nodes);
    // n and its subtree are about to be removed; removed() once every such record is out.
    void removing(RecordNode* n);
    void removed();
    // n's expanded mark changed (n itself shown or not).
    void expandedChanged(RecordNode* n, bool expanded);
    // n's name or icon changed.
    void changed(RecordNode* n);

    // The column's width: the widest shown row with its indentation.
    int width() const;

private:
    // How many children of one parent reach each width, the widest last.
    class Widths {
    public:
        void add(int w);
        void take(int w);
        int widest() const;

    private:
        std::vector<std::pair<int, uint32_t>> counts_;
    };
    struct Leaving {
        RecordNode* parent;
        int width;       // what the record and its subtree added to the parent's figure
        bool parentOpen; // the parent is closed when its last child goes
    };

    bool counted(const RecordNode* p) const { return p->belowGeneration == generation_; }
    static bool open(RecordNode* n);
    int nameWidth(RecordNode* n);
    // What n's row and the rows below it add to its parent's figure (relative to n's level).
    int reach(RecordNode* n);
    int reachWith(RecordNode* n, bool opened, int below);
    // n's figure counted again from its children, every open one among them counted first.
    void count(RecordNode* n);
    int widestChild(RecordNode* p);
    // What c adds to its parent's figure was `was` and is reach(c) now: the parents follow,
    // as far up as a figure changes.
    void carry(RecordNode* c, int was);
    Widths* widthsOf(const RecordNode* p);

    RecordStore& store_;
    Measure measure_;
    bool active_ = false;
    int indent_ = 0;
    int firstIndent_ = 0;  // the indentation of a top-level row
    uint32_t generation_ = 0;  // a record's widths count when measured in this generation
    std::unordered_map<const RecordNode*, Widths> many_;  // parents of many children
    std::vector<Leaving> leaving_;
};

}  // namespace pm
