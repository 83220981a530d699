// The width of the tree view's one column: as wide as the widest row a person can scroll to,
// kept up to date as rows come, go, change their names and are shown or hidden by expanding
// and collapsing, at the cost of the rows that change. A row is measured once and its width
// kept in its record; the widths of the shown rows are counted per pixel, so that the widest
// is known without looking at the others, also after the widest goes.
#pragma once

#include <cstdint>
#include <functional>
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

    // Whether n's row is shown when its parents' expanded marks are followed.
    bool shown(const RecordNode* n) const;
    // n was just inserted.
    void inserted(RecordNode* n);
    // n and its subtree are about to be removed.
    void removing(RecordNode* n);
    // n's expanded mark changed (n itself shown or not).
    void expandedChanged(RecordNode* n, bool expanded);
    // n's name or icon changed.
    void changed(RecordNode* n);

    // The column's width: the widest shown row with its indentation.
    int width() const { return widest_; }

private:
    int level(const RecordNode* n) const;
    int rowWidth(RecordNode* n, int level, bool fresh);
    void count(int w, int delta);
    // Adds (delta 1) or takes away (-1) the shown rows below n, whose level is level.
    void countBelow(RecordNode* n, int level, int delta);

    RecordStore& store_;
    Measure measure_;
    bool active_ = false;
    int indent_ = 0;
    int firstIndent_ = 0;  // the indentation of a top-level row
    uint32_t generation_ = 0;  // a record's width counts when measured in this generation
    std::vector<uint32_t> perPixel_;
    int widest_ = 0;
};

}  // namespace pm
