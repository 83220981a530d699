/*
 * Presents one container window through Qt item views: a tree of names, or in the detail view two
 * table panes side by side, with one model and one selection model shared between them. Calls from
 * the program change the record store or the column list first and then bring the views into line.
 * Gestures come the other way, through signals and view callbacks, update the record flags and
 * reach the owner through notifyOwner. While quiet_ is above zero, selection and expansion changes
 * coming back from Qt are not reported. The owner may remove records or columns, or destroy the
 * window, inside a notification, so code that goes on afterwards asks alive() and looks its
 * pointers up again.
 */
#include "container/container_widget.h"

#include <optional>

#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "container/cell_spell.h"
#include "text/text_codec.h"
#include "window/window_impl.h"

namespace pm {

namespace {

// Maps window handles to live widgets for find(). The map is a function-local static, so it is
// built at its first use. The constructor enters a widget; destroy() and the destructor take it
// out.
std::unordered_map<HWND, ContainerWidget*>& registry()
{
    static std::unordered_map<HWND, ContainerWidget*> map;
    return map;
}

// Longest column chain one allocFieldInfo call may ask for; a container may hold four times as
// many allocated columns, 4096.
constexpr ULONG kMaxFields = 1024;
constexpr int kMinCellEditorWidth = 200;  // pels a cell editor takes at least, where the pane has them

// Names and cells are one line; titles keep their line breaks.
std::string cleanText(std::string bytes, bool oneLine)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // The result is stored as a zero-terminated string, where a zero byte in the middle would
        // end the text early.
        if (c == '\0')
            continue;
        // In a title CR LF becomes a plain LF, so one break stays one break.
        if (c == '\r' && !oneLine)
            continue;
        // Each break byte turns into its own blank: "a\r\nb" becomes "a", two blanks, "b". The
        // output is never longer than the input, so the reserve above suffices.
        if (oneLine && (c == '\n' || c == '\r'))
            c = ' ';
        out.push_back(c);
    }
    return out;
}

// Raises a counter for the length of a block and lowers it on whichever path leaves the block. A
// counter instead of a flag lets quiet blocks nest: the inner one's end does not switch notices
// back on for the outer one.
class QuietScope {
public:
    explicit QuietScope(int& q) : q_(q) { ++q_; }
    ~QuietScope() { --q_; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    int& q_;
};

}  // namespace

// Builds the model, the tree, the two panes and the drag support, and connects them before it
// applies the window attributes, which touch all the views. The registry entry comes last, so
// find() does not hand out a half-built widget.
ContainerWidget::ContainerWidget(HWND hwnd, ULONG style, QWidget* parent)
    : QWidget(parent),
      hwnd_(hwnd),
      extended_((style & CCS_EXTENDSEL) != 0),
      names_(store_, [this](RecordNode* n) { return measureName(n); })
{
    model_ = new RecordModel(store_, fields_, this);
    store_.setObserver(model_);
    // One selection model of our own serves all three views, so both panes show the same selected
    // rows and the same cursor.
    selection_ = new QItemSelectionModel(model_, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    titleLabel_ = new QLabel(this);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFrameShape(QFrame::StyledPanel);
    titleLabel_->hide();
    layout->addWidget(titleLabel_);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);

    Window* w = pm::window(hwnd);
    // The tree reports edits under the window's own id, or 0 when the window is unknown; the panes
    // use their fixed CID_ ids.
    const USHORT id = w ? static_cast<USHORT>(w->id) : 0;
    const auto mode = extended_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;

    tree_ = new CnrTreeView(this, id, stack_);
    tree_->setModel(model_);
    tree_->setSelectionModel(selection_);
    // Names are shown whole, a long one scrolls sideways: the column is as wide as the widest
    // shown row, which NameColumn keeps measuring only the rows that change.
    tree_->setUnshapedText(true);
    tree_->setSelectionMode(mode);
    stack_->addWidget(tree_);

    split_ = new CnrSplitter(stack_);
    left_ = new CnrTableView(this, CID_LEFTDVWND, split_);
    right_ = new CnrTableView(this, CID_RIGHTDVWND, split_);
    for (CnrTableView* pane : {left_, right_}) {
        // The model is the panes' only in the detail view (attachViews).
        pane->setSelectionMode(mode);
        pane->setSelectionBehavior(QAbstractItemView::SelectRows);
        pane->setUnshapedText(true);
        // Both panes keep a horizontal bar so that their rows stay level.
        pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        pane->header()->setSectionsClickable(false);
        pane->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Mouse events over a header arrive at its viewport, so the filter has to sit there.
        // eventFilter uses them to end an open edit and to start a title edit.
        pane->header()->viewport()->installEventFilter(this);
        split_->addWidget(pane);
    }
    // The left pane has no vertical bar of its own to show, but its hidden bar still holds the
    // scroll position that the two connections below keep equal.
    left_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The two connections feed each other without looping, because a scroll bar emits valueChanged
    // only when its value really changes.
    connect(left_->verticalScrollBar(), &QScrollBar::valueChanged, right_->verticalScrollBar(), &QScrollBar::setValue);
    connect(right_->verticalScrollBar(), &QScrollBar::valueChanged, left_->verticalScrollBar(), &QScrollBar::setValue);
    // Extra width goes to the right pane; the left one keeps its size when the window grows.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setChildrenCollapsible(true);
    split_->onResized = [this] { applySplit(); };
    // A drag stores its position in splitX_. Once that is above 0, fitColumns and growColumns no
    // longer move the bar to follow the columns.
    connect(split_, &QSplitter::splitterMoved, this, [this](int pos, int) {
        splitX_ = pos;
        placeEditor();
    });
    stack_->addWidget(split_);
    stack_->setCurrentWidget(tree_);
    setFocusProxy(tree_);
    drag_ = new ContainerDragDrop(hwnd, this, model_);
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{tree_, left_, right_})
        drag_->attach(view);

    connect(selection_, &QItemSelectionModel::selectionChanged, this, &ContainerWidget::onSelectionChanged);
    connect(selection_, &QItemSelectionModel::currentChanged, this, &ContainerWidget::onCurrentChanged);
    tree_->onExpanded = [this](const QModelIndex& i, bool expanded) { onExpanded(i, expanded); };

    // The old and the new attributes are the same here. In a tree or name view the name column is
    // still built, because names_ is not active yet.
    applyWindowAttr(attr_);
    registry()[hwnd] = this;
}

// Takes down what destroy() may have left. After destroy() the store, the columns and the
// allocation set are empty, so those loops find nothing and no column is freed twice.
ContainerWidget::~ContainerWidget()
{
    auto it = registry().find(hwnd_);
    if (it != registry().end() && it->second == this)
        registry().erase(it);
    // From here alive() is false, so whatever the views call while they go stops at that test.
    destroyed_ = true;
    // With the session reset, an editor that loses the focus while its view is deleted finds no
    // open edit and commits nothing.
    edit_ = EditSession{};
    // The views go first, while the records and columns they show still exist.
    delete stack_;
    stack_ = nullptr;
    tree_ = nullptr;
    left_ = right_ = nullptr;
    split_ = nullptr;
    // The model stops observing first, so clearing the store does not send it a stream of row
    // removals.
    store_.setObserver(nullptr);
    store_.clear();
    // Covers inserted columns and those allocated but never inserted; the memory came from calloc
    // in allocFieldInfo.
    for (PFIELDINFO f : allocatedFields_)
        std::free(f);
    allocatedFields_.clear();
    fields_.clear();
}

ContainerWidget* ContainerWidget::find(HWND hwnd)
{
    auto it = registry().find(hwnd);
    return it == registry().end() ? nullptr : it->second;
}

// False once destroy() has run or the window table no longer knows the handle. Ask it after a
// notification, before touching records, columns or views.
bool ContainerWidget::alive() const
{
    return !destroyed_ && pm::window(hwnd_) != nullptr;
}

// Compares pointers only and reads nothing through f, so a pointer to a column already freed, or
// null, may be passed.
bool ContainerWidget::isField(PFIELDINFO f) const
{
    return f && std::find(fields_.begin(), fields_.end(), f) != fields_.end();
}

// The position in fields_ is the model's column number, the same for both panes, since each pane
// has all the columns and hides some. Gives -1 for a column that is not inserted.
int ContainerWidget::columnOf(PFIELDINFO f) const
{
    auto it = std::find(fields_.begin(), fields_.end(), f);
    return it == fields_.end() ? -1 : static_cast<int>(it - fields_.begin());
}

// Null outside the detail view, where the single column holds names and belongs to no FIELDINFO,
// and for a column out of range such as -1.
PFIELDINFO ContainerWidget::fieldAt(int column) const
{
    if (!model_->detail() || column < 0 || static_cast<size_t>(column) >= fields_.size())
        return nullptr;
    return fields_[static_cast<size_t>(column)];
}

int ContainerWidget::rowLines(const QModelIndex& index) const
{
    RecordNode* n = model_->nodeAt(index);
    return n ? model_->rowLines(n) : 1;
}

bool ContainerWidget::rowHasIcon(const QModelIndex& index) const
{
    RecordNode* n = model_->nodeAt(index);
    return n && model_->hasIcon(n);
}

// The last left column itself still belongs to the left pane. With lastLeft_ at column 1 of four,
// columns 0 and 1 are left, 2 and 3 right. Without a last left column the left pane has them all.
CnrTableView* ContainerWidget::paneOf(int column) const
{
    if (!lastLeft_)
        return left_;
    return column <= columnOf(lastLeft_) ? left_ : right_;
}

// The split bar can be dragged until the left pane has no width; the focus then has to go to the
// right pane.
QAbstractItemView* ContainerWidget::activeView() const
{
    if (!model_->detail())
        return tree_;
    return left_->width() > 0 || !lastLeft_ ? left_ : right_;
}

// Null for an invalid index and for a node that is not inserted, so callers can pass the result
// straight to the owner as "no record".
PRECORDCORE ContainerWidget::recordAt(const QModelIndex& index) const
{
    RecordNode* n = model_->nodeAt(index);
    return n && n->inserted ? RecordStore::recordOf(n) : nullptr;
}

PRECORDCORE ContainerWidget::cursoredRecord() const
{
    return recordAt(selection_->currentIndex());
}

// ---- Records ----

PRECORDCORE ContainerWidget::allocRecord(ULONG extra, ULONG count)
{
    return store_.allocate(extra, count);
}

// Inserts a chain of records linked by preccNextRecord and returns the total number now inserted,
// not the number added; 0 means failure. The store does the inserting; the rest here only works
// out which widths have to be measured again.
ULONG ContainerWidget::insertRecord(PRECORDCORE first, const RECORDINSERT* ri)
{
    if (!ri || !first)
        return 0;
    const ULONG before = store_.insertedCount();
    if (!store_.insert(first, *ri))
        return 0;
    if (model_->detail()) {
        layOutPanes();
        // The first rows fit the columns whole; later ones only widen them for themselves. A
        // whole fit looks at the first rows of the table (Qt's precision, a thousand): rows
        // that come in a large batch after those would not change it, so they are not measured.
        auto pastWholeFit = [&] {
            RecordNode* n = store_.findInserted(first);
            return n && store_.isTop(n->parent) &&
                   n->row() >= static_cast<uint32_t>(left_->header()->resizeContentsPrecision());
        };
        // Three cases: the first records ever get a whole fit; a batch larger than kMaxGrowRows
        // that starts beyond the rows a fit looks at gets nothing; otherwise each record is
        // queued, and scheduleGrow itself turns a queue that grows too long into a whole fit.
        if (before == 0) {
            scheduleFit();
        } else if (ri->cRecordsInsert <= kMaxGrowRows || !pastWholeFit()) {
            PRECORDCORE r = first;
            for (ULONG i = 0; r && i < ri->cRecordsInsert; ++i, r = r->preccNextRecord)
                scheduleGrow(r);
        }
    } else if (names_.active()) {
        std::vector<RecordNode*> in;
        in.reserve(ri->cRecordsInsert);
        PRECORDCORE r = first;
        for (ULONG i = 0; r && i < ri->cRecordsInsert; ++i, r = r->preccNextRecord)
            if (RecordNode* n = store_.findInserted(r))
                in.push_back(n);
        // The new nodes go over as one batch, and the column width is set once afterwards instead
        // of once per record.
        names_.inserted(in);
        applyNameColumn();
    }
    return store_.insertedCount();
}

// Removing a record takes its children along, so an edit anywhere below a removed record has to
// end too. The typed text is dropped. A title edit hangs on a column and is left open.
void ContainerWidget::abandonEditIfWithin(const std::vector<RecordNode*>& removing)
{
    if (!edit_.open || edit_.kind == EditKind::Title)
        return;
    for (RecordNode* n : removing)
        if (n == edit_.node || store_.isAncestor(n, edit_.node)) {
            closeEdit(false);
            return;
        }
}

// Removes the listed records with their children, or everything when count is 0, and returns how
// many stay inserted, or -1. The list is read twice: first to refuse the whole call if one record
// is not inserted, then again after the edit has ended, when records that have gone meanwhile are
// just skipped.
LONG ContainerWidget::removeRecord(PRECORDCORE* records, USHORT count, USHORT flags)
{
    const bool freeThem = (flags & CMA_FREE) != 0;
    std::vector<RecordNode*> nodes;
    if (count == 0) {
        // Only the top records are listed here; the ones below them go along.
        for (uint32_t i = 0; i < store_.root()->kids.count; ++i)
            nodes.push_back(store_.root()->kids.at(i));
    } else {
        if (!records)
            return -1;
        for (USHORT i = 0; i < count; ++i) {
            RecordNode* n = store_.findInserted(records[i]);
            if (!n)
                return -1;
            nodes.push_back(n);
        }
    }
    // The edit of a record that goes ends first, while the owner can still look at it.
    abandonEditIfWithin(nodes);
    if (!alive())
        return -1;
    drag_->clearShown();
    // The owner may have removed and freed records while it heard of the edit's end.
    nodes.clear();
    if (count == 0) {
        for (uint32_t i = 0; i < store_.root()->kids.count; ++i)
            nodes.push_back(store_.root()->kids.at(i));
    } else {
        for (USHORT i = 0; i < count; ++i)
            if (RecordNode* n = store_.findInserted(records[i]))
                nodes.push_back(n);
    }
    // Kept as record pointers and not as nodes, because a parent may itself be removed by this
    // call; each is looked up again before it is used.
    std::vector<PRECORDCORE> parents;
    for (RecordNode* n : nodes)
        if (!store_.isTop(n->parent) && (RecordStore::recordOf(n->parent)->flRecordAttr & CRA_EXPANDED))
            parents.push_back(RecordStore::recordOf(n->parent));
    // Has to be chosen now, while the rows and siblings are still in place. When everything goes
    // there is nobody to inherit.
    PRECORDCORE heir = count == 0 ? nullptr : heirOfSelection(nodes);
    {
        QuietScope quiet(quiet_);
        forgetQtStateWithin(count == 0 ? std::vector<RecordNode*>() : nodes);
        selectedWhileQuiet_.clear();
        // Lets onSelectionChanged note each row Qt selects by itself during the removal. The rows
        // are kept as persistent indexes, since row numbers shift while others are being removed.
        collectQuietSelections_ = true;
        if (names_.active() && count != 0) {
            // Each shown row once: a record listed with one of its parents goes with the parent.
            PointerSet listed, counted;
            for (RecordNode* n : nodes)
                listed.insert(n);
            for (RecordNode* n : nodes) {
                // With a single node in the list no listed parent is possible, so the climb is
                // skipped.
                bool withParent = false;
                for (RecordNode* p = n->parent; nodes.size() > 1 && p && !store_.isTop(p) && !withParent;
                     p = p->parent)
                    withParent = listed.contains(p);
                if (!withParent && !counted.contains(n)) {
                    counted.insert(n);
                    // Has to come before the store lets go of the node; names_.removed() closes
                    // the step once the rows are gone.
                    names_.removing(n);
                }
            }
        }
        if (count == 0)
            store_.removeAll(freeThem);
        else
            store_.remove(nodes, freeThem);
        if (names_.active() && count == 0)
            rebuildNameColumn();
        else
            names_.removed();
        // A parent left without children is collapsed, so a later child does not show it open.
        for (PRECORDCORE p : parents) {
            RecordNode* pn = store_.findInserted(p);
            // Still inside the quiet scope, so the owner gets no CN_COLLAPSETREE for this.
            if (pn && pn->kids.count == 0 && !model_->detail() && tree_->isExpanded(model_->indexOf(pn)))
                tree_->setExpanded(model_->indexOf(pn), false);
        }
        // Qt moves the selection to a neighbour of a removed row; the records say otherwise.
        for (const QPersistentModelIndex& i : selectedWhileQuiet_) {
            // The record flag decides: a row selected by Qt whose record lacks CRA_SELECTED is
            // deselected again.
            RecordNode* n = model_->nodeAt(i);
            if (n && !(RecordStore::recordOf(n)->flRecordAttr & CRA_SELECTED))
                selection_->select(QModelIndex(i), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        }
        collectQuietSelections_ = false;
        selectedWhileQuiet_.clear();
    }
    if (model_->detail())
        layOutPanes();
    applyNameColumn();
    placeEditor();
    // When the selection went with the records and nothing else is selected, a neighbour
    // takes it, as in any tree view, so that something stays current for the keyboard.
    if (heir && store_.findInserted(heir) && !selection_->hasSelection())
        setEmphasis(heir, true, CRA_SELECTED);
    // setEmphasis reports to the owner even though it was called from here, so the container may
    // be gone by now.
    if (!alive())
        return -1;
    return static_cast<LONG>(store_.insertedCount());
}

// Finds the record that takes over the selection, or null when no removed record or descendant is
// selected. The first removed branch holding a selected record decides. Example: with rows 0 to 4,
// rows 2 and 3 going and 2 selected, row 4 inherits; if row 4 goes as well, row 1 does.
PRECORDCORE ContainerWidget::heirOfSelection(const std::vector<RecordNode*>& removing)
{
    PointerSet going;
    for (RecordNode* r : removing)
        going.insert(r);
    // Searches the whole branch, because a selected child goes along with its parent. The explicit
    // stack keeps deep trees off the call stack.
    auto selectedWithin = [](RecordNode* top) {
        std::vector<RecordNode*> stack{top};
        while (!stack.empty()) {
            RecordNode* n = stack.back();
            stack.pop_back();
            if (RecordStore::recordOf(n)->flRecordAttr & CRA_SELECTED)
                return true;
            for (uint32_t i = 0; i < n->kids.count; ++i)
                stack.push_back(n->kids.at(i));
        }
        return false;
    };
    for (RecordNode* n : removing) {
        if (!selectedWithin(n))
            continue;
        // The next sibling, else the previous one, else the parent, that stays.
        RecordNode* parent = n->parent;
        const uint32_t row = n->row();
        for (uint32_t r = row + 1; r < parent->kids.count; ++r)
            if (!going.contains(parent->kids.at(r)))
                return RecordStore::recordOf(parent->kids.at(r));
        // Counts from row - 1 down to 0. The test comes before the decrement takes effect, so an
        // unsigned row of 0 ends the loop at once instead of wrapping.
        for (uint32_t r = row; r-- > 0;)
            if (!going.contains(parent->kids.at(r)))
                return RecordStore::recordOf(parent->kids.at(r));
        // The parent may be on the list too, so the climb goes on to the nearest ancestor that
        // stays.
        for (RecordNode* p = parent; !store_.isTop(p); p = p->parent)
            if (!going.contains(p))
                return RecordStore::recordOf(p);
        return nullptr;
    }
    return nullptr;
}

void ContainerWidget::forgetQtStateWithin(const std::vector<RecordNode*>& removing)
{
    // Qt would move the cursor and the selection off rows that go, one notice and one look
    // through the selection per move: with many removals that grows as the square.
    // The records are leaving; let the views forget them quietly.
    PointerSet going;
    for (RecordNode* r : removing)
        going.insert(r);
    auto within = [&](RecordNode* n) {
        if (!n)
            return false;
        if (removing.empty())
            return true;  // everything goes
        for (RecordNode* p = n; p && !store_.isTop(p); p = p->parent)
            if (going.contains(p))
                return true;
        return false;
    };
    // With the signals blocked neither our slots nor the views hear of these changes, and the
    // records keep their CRA_SELECTED and CRA_CURSORED flags as they leave.
    const QSignalBlocker block(selection_);
    if (within(model_->nodeAt(selection_->currentIndex())))
        selection_->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    // The leaving rows are gathered first and deselected in one call. Column 0 is enough for each,
    // as the Rows flag widens it to the full row.
    QItemSelection leaving;
    for (const QItemSelectionRange& range : selection_->selection())
        for (int row = range.top(); row <= range.bottom(); ++row) {
            QModelIndex i = model_->index(row, 0, range.parent());
            if (within(model_->nodeAt(i)))
                leaving.select(i, i);
        }
    if (!leaving.isEmpty())
        selection_->select(leaving, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

PRECORDCORE ContainerWidget::queryRecord(PRECORDCORE record, USHORT cmd) const
{
    return store_.query(record, cmd);
}

// Expanding a record without children fails, collapsing one does not. In the detail view only the
// flag changes, and restoreViewState opens the branch when the tree comes back.
BOOL ContainerWidget::expandTree(PRECORDCORE record, bool expand)
{
    RecordNode* n = store_.findInserted(record);
    if (!n || (expand && n->kids.count == 0))
        return FALSE;
    // The flag is set before the tree moves, so when onExpanded arrives for the same change
    // markExpanded sees no difference and the name column does not count it twice.
    markExpanded(n, expand);
    if (!model_->detail()) {
        QuietScope quiet(quiet_);
        tree_->setExpanded(model_->indexOf(n), expand);
    }
    return TRUE;
}

// Keeps the record flag in step for changes made by the user and by the program alike; only those
// outside a quiet scope are reported to the owner.
void ContainerWidget::onExpanded(const QModelIndex& index, bool expanded)
{
    RecordNode* n = model_->nodeAt(index);
    if (!n || !n->inserted)
        return;
    PRECORDCORE r = RecordStore::recordOf(n);
    markExpanded(n, expanded);
    if (quiet_)
        return;
    notifyOwner(hwnd_, expanded ? CN_EXPANDTREE : CN_COLLAPSETREE, r);
}

// Single place where CRA_EXPANDED changes. The name column hears of it only when the state really
// differs, since opening or closing a branch adds or removes shown rows.
void ContainerWidget::markExpanded(RecordNode* n, bool expanded)
{
    PRECORDCORE r = RecordStore::recordOf(n);
    const bool was = (r->flRecordAttr & CRA_EXPANDED) != 0;
    if (expanded)
        r->flRecordAttr |= CRA_EXPANDED;
    else
        r->flRecordAttr &= ~CRA_EXPANDED;
    if (was != expanded && names_.active()) {
        names_.expandedChanged(n, expanded);
        applyNameColumn();
    }
}

void ContainerWidget::rebuildNameColumn()
{
    if (model_->detail()) {
        names_.stop();
        return;
    }
    // The option, the character table and the widths beside the text all depend on font, icons and
    // indentation. They have to be renewed before rebuild, which measures names through
    // measureName and so reads them; -1 marks a width not learnt yet.
    nameOption_ = tree_->itemOption();
    asciiAdvance_.clear();
    besideText_[0] = besideText_[1] = -1;
    names_.rebuild(tree_->indentation(), tree_->rootIsDecorated());
    applyNameColumn();
}

// Gives the width of one name without indentation. Printable ASCII is summed from a table; an
// empty name or one with other bytes goes through the delegate's layout. Example: advances 6.2,
// 7.1 and 5.4 sum to 18.7, rounded up to 19; with 24 already learnt for what stands beside the
// text, the result is 43.
int ContainerWidget::measureName(RecordNode* n)
{
    auto laidOut = [&] { return tree_->itemDelegate()->sizeHint(nameOption_, model_->indexOf(n)).width(); };
    PRECORDCORE r = RecordStore::recordOf(n);
    const char* name = r->pszTree;
    if (!name || !*name)
        return laidOut();
    // Laying out a name shapes it, which costs a hundred times the sum; opening a document
    // measures every shown name. The tree view lays out plain ASCII unshaped, as the sum of
    // its characters' advances.
    double sum = 0;
    for (const char* c = name; *c; ++c) {
        const auto b = static_cast<unsigned char>(*c);
        if (b < 0x20 || b > 0x7E)
            return laidOut();
        // Filled at the first name that needs it and kept until the next rebuild: 95 entries, for
        // 0x20 to 0x7E, so b - 0x20 is always within it.
        if (asciiAdvance_.empty()) {
            const QFontMetricsF metrics(nameOption_.font);
            asciiAdvance_.resize(0x7F - 0x20);
            for (int k = 0x20; k < 0x7F; ++k)
                asciiAdvance_[static_cast<size_t>(k - 0x20)] = metrics.horizontalAdvance(QChar(k));
        }
        sum += asciiAdvance_[b - 0x20];
    }
    const int text = static_cast<int>(std::ceil(sum));
    // What stands beside the text (icon, margins) is learnt from the first such row laid out.
    int& beside = besideText_[model_->data(model_->indexOf(n), Qt::DecorationRole).isValid() ? 1 : 0];
    // Rows with and without an icon are learnt apart. Example: a row laid out at 60 with shaped
    // text of 36 leaves 24 beside it; if the summed text is 37, the result is 61, the wider of 60
    // and 24 + 37, so the name is not cut.
    if (beside < 0) {
        const int whole = laidOut();
        beside = std::max(0, whole - static_cast<int>(std::ceil(QFontMetricsF(nameOption_.font).horizontalAdvance(
                                        QString::fromLatin1(name)))));
        return std::max(whole, beside + text);
    }
    return beside + text;
}

void ContainerWidget::applyNameColumn()
{
    if (!names_.active() || model_->detail())
        return;
    tree_->setColumnWidth(0, names_.width());
}

BOOL ContainerWidget::sortRecords(PFNCNRSORT cmp, PVOID storage)
{
    if (!cmp)
        return FALSE;
    BOOL ok = store_.sort(cmp, storage) ? TRUE : FALSE;
    // The edit session holds the node and not a row number, so after a sort the editor only has to
    // be moved to where the record now stands.
    placeEditor();
    return ok;
}

// ---- Settings ----

ULONG ContainerWidget::queryCnrInfo(CNRINFO* info, ULONG bytes) const
{
    if (!info || bytes == 0)
        return 0;
    CNRINFO c{};
    c.cb = sizeof(CNRINFO);
    c.pFieldInfoLast = lastLeft_;
    // Points into title_, so the caller may read it only until the title is next set or the
    // container goes.
    c.pszCnrTitle = const_cast<PSZ>(title_.c_str());
    c.flWindowAttr = attr_;
    c.cRecords = store_.insertedCount();
    c.cFields = static_cast<ULONG>(fields_.size());
    // Reports where the bar really stands, which for a stored 0 is the end of the left columns.
    c.xVertSplitbar = shownSplit();
    // A caller with a smaller structure gets just the leading bytes that fit; the return value is
    // the number copied.
    const ULONG n = std::min<ULONG>(bytes, sizeof(CNRINFO));
    std::memcpy(info, &c, n);
    return n;
}

// Takes over the settings named in flags. The only check that can fail beyond a null info comes
// before the first change, so a refused call leaves everything as it was. A null last left column
// is allowed and means one undivided pane.
BOOL ContainerWidget::setCnrInfo(const CNRINFO* info, ULONG flags)
{
    if (!info)
        return FALSE;
    if ((flags & CMA_PFIELDINFOLAST) && info->pFieldInfoLast && !isField(info->pFieldInfoLast))
        return FALSE;
    if (flags & CMA_CNRTITLE) {
        title_ = info->pszCnrTitle ? info->pszCnrTitle : "";
        titleLabel_->setText(decodeBytes(title_.data(), title_.size()));
    }
    if (flags & CMA_PFIELDINFOLAST)
        lastLeft_ = info->pFieldInfoLast;
    // A negative position is stored as 0, which means that the bar follows the columns.
    if (flags & CMA_XVERTSPLITBAR)
        splitX_ = std::max<LONG>(0, info->xVertSplitbar);
    if (flags & CMA_FLWINDOWATTR) {
        ULONG old = attr_;
        attr_ = info->flWindowAttr;
        // Ends with applyColumns, so a new last column or split position given in the same call
        // takes effect there too.
        applyWindowAttr(old);
    } else if (flags & (CMA_PFIELDINFOLAST | CMA_XVERTSPLITBAR)) {
        applyColumns();
    }
    return TRUE;
}

// Brings the views into line with attr_. The costly part, changing views, runs only when the
// model's mode differs from the wanted one. old serves just to tell whether row widths may have
// changed.
void ContainerWidget::applyWindowAttr(ULONG old)
{
    titleLabel_->setVisible((attr_ & CA_CONTAINERTITLE) != 0);
    const bool detail = isDetail();
    if (detail != model_->detail()) {
        // The editor is a child of the view that is about to lose its model, so the edit is
        // committed first. The owner hears of that and may destroy the container.
        if (edit_.open)
            closeEdit(true);
        if (!alive() && destroyed_)
            return;
        // Has to be asked before the stack switches, which hides the widget and takes its focus.
        const bool hadFocus = stack_->currentWidget() && stack_->currentWidget()->hasFocus();
        {
            QuietScope quiet(quiet_);
            // The order matters: the model changes its shape, then the right views are attached,
            // then selection, cursor and open branches are put back from the record flags into
            // those views.
            model_->setDetail(detail);
            attachViews(detail);
            restoreViewState();
        }
        stack_->setCurrentWidget(detail ? static_cast<QWidget*>(split_) : tree_);
        setFocusProxy(activeView());
        if (hadFocus)
            activeView()->setFocus();
    }
    model_->setShowIcons(!(attr_ & CV_TEXT));
    const bool tree = (attr_ & CV_TREE) != 0;
    tree_->setRootIsDecorated(tree);
    tree_->setItemsExpandable(tree);
    tree_->viewport()->update();
    // The tree view is hidden in the detail view but hears every change of the model: its
    // column is not kept there. Icons and indentation change every row's width.
    if (detail)
        names_.stop();
    else if (!names_.active() || old != attr_)
        rebuildNameColumn();
    const bool titles = (attr_ & CA_DETAILSVIEWTITLES) != 0;
    left_->setHeaderHidden(!titles);
    right_->setHeaderHidden(!titles);
    applyColumns();
}

void ContainerWidget::attachViews(bool detail)
{
    auto attach = [this](QAbstractItemView* view, bool on) {
        if (on == (view->model() == model_))
            return;
        // setModel gives the view a fresh selection model of its own, so the shared one has to be
        // set again after it.
        view->setModel(on ? model_ : nullptr);
        if (on)
            view->setSelectionModel(selection_);
    };
    attach(tree_, !detail);
    attach(left_, detail);
    attach(right_, detail);
}

// Divides the columns between the panes. Both panes have every column of the model and hide those
// of the other, so each column shows in exactly one of them. Without a last left column all are
// left and the right pane is hidden.
void ContainerWidget::applyColumns()
{
    if (!model_->detail())
        return;
    const int n = static_cast<int>(fields_.size());
    const int lastLeft = lastLeft_ ? columnOf(lastLeft_) : n - 1;
    for (int c = 0; c < n; ++c) {
        left_->setColumnHidden(c, c > lastLeft);
        right_->setColumnHidden(c, c <= lastLeft);
    }
    right_->setVisible(lastLeft_ != nullptr);
    // Fit before split: the place of a split that follows the columns is read from the fitted
    // header length.
    fitColumns();
    applySplit();
}

// A split bar at 0 would hide the left pane: it then stands where the left pane's columns end.
LONG ContainerWidget::shownSplit() const
{
    // Example: left columns of 80 and 120 with a frame of 1 put the bar at 202. Without a last
    // left column there is no such place, and the stored value is returned as it is.
    if (splitX_ > 0 || !lastLeft_)
        return splitX_;
    return left_->header()->length() + 2 * left_->frameWidth();
}

void ContainerWidget::applySplit()
{
    // An undivided container gives all the width to the left pane.
    if (!lastLeft_) {
        split_->setSizes({split_->width(), 0});
        return;
    }
    // Held at 0 or more, since a splitter not yet laid out can be narrower than its handle.
    // Example: width 400 and handle 5 leave 395; a stored position of 500 is cut to 395 and the
    // right pane gets 0.
    const int total = std::max(0, split_->width() - split_->handleWidth());
    const int x = std::min<int>(static_cast<int>(shownSplit()), total);
    split_->setSizes({x, total - x});
    placeEditor();
}

void ContainerWidget::layoutHeaders()
{
    if (!model_->detail() || !(attr_ & CA_DETAILSVIEWTITLES))
        return;
    // Both headers take the height of the taller one. With different heights the first rows would
    // start at different levels and the panes would no longer line up.
    auto* lh = static_cast<CnrHeader*>(left_->header());
    auto* rh = static_cast<CnrHeader*>(right_->header());
    const int h = std::max(lh->contentHeight(), rh->contentHeight());
    lh->setFixedHeight(h);
    rh->setFixedHeight(h);
    left_->refreshGeometry();
    right_->refreshGeometry();
}

void ContainerWidget::layOutPanes()
{
    left_->layOutNow();
    right_->layOutNow();
}

void ContainerWidget::scheduleFit()
{
    // A whole fit measures anew, so the single rows queued so far are dropped.
    fullFit_ = true;
    growRows_.clear();
    postFit();
}

// Measuring one row instead of a thousand keeps an Add or an edit in a long table as quick
// as in a short one. Columns grow for their rows; they do not shrink until the next whole fit.
void ContainerWidget::scheduleGrow(PRECORDCORE record)
{
    if (fullFit_)
        return;
    // Past this many rows one whole fit replaces the row-by-row measuring.
    if (growRows_.size() >= kMaxGrowRows) {
        scheduleFit();
        return;
    }
    growRows_.push_back(record);
    postFit();
}

void ContainerWidget::postFit()
{
    if (fitPending_)
        return;
    fitPending_ = true;
    // Queued to the event loop, so many inserts in a row cost one fit. With this widget as
    // context, Qt drops the call if the widget is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            fitPending_ = false;
            if (fullFit_) {
                fullFit_ = false;
                fitColumns();
            } else {
                growColumns();
            }
            growRows_.clear();
        },
        Qt::QueuedConnection);
}

void ContainerWidget::growColumns()
{
    if (!model_->detail())
        return;
    bool grown = false;
    for (PRECORDCORE r : growRows_) {
        RecordNode* n = store_.findInserted(r);  // it may have gone since
        if (!n)
            continue;
        for (size_t c = 0; c < fields_.size(); ++c) {
            // A column with a width given by the owner neither grows nor is fitted.
            if (fields_[c]->cxWidth)
                continue;
            CnrTableView* pane = paneOf(static_cast<int>(c));
            const int w = pane->sizeHintForIndex(model_->indexOf(n, static_cast<int>(c))).width();
            // Example: a column 90 wide becomes 110 for a row that needs 110 and stays 90 for one
            // that needs 70.
            if (w > pane->columnWidth(static_cast<int>(c))) {
                pane->setColumnWidth(static_cast<int>(c), w);
                grown = true;
            }
        }
    }
    if (!grown)
        return;
    layoutHeaders();
    // A bar that follows the columns moves with them; one set by the owner or a drag stays.
    if (splitX_ == 0)
        applySplit();
    placeEditor();
}

// Gives each column its fixed width or fits it to its contents, then lays out what depends on
// widths: header heights, a split that follows the columns, and the open editor.
void ContainerWidget::fitColumns()
{
    if (!model_->detail())
        return;
    for (size_t c = 0; c < fields_.size(); ++c) {
        CnrTableView* pane = paneOf(static_cast<int>(c));
        if (fields_[c]->cxWidth)
            pane->setColumnWidth(static_cast<int>(c), static_cast<int>(fields_[c]->cxWidth));
        else
            pane->fitColumn(static_cast<int>(c));
    }
    layoutHeaders();
    if (splitX_ == 0)
        applySplit();  // the fitted split follows the columns
    placeEditor();
}

void ContainerWidget::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // A new font makes every measured width stale. Column fitting is queued like any other
    // request, the name column is measured again at once.
    if (e->type() == QEvent::FontChange && model_) {
        layoutHeaders();
        scheduleFit();
        if (names_.active())
            rebuildNameColumn();
    }
}

// Puts selection, cursor and open branches back into Qt from the record flags, which outlast a
// model reset or a view that changed its model. Callers hold a quiet scope, so that the owner does
// not hear of states it already knows.
void ContainerWidget::restoreViewState()
{
    QItemSelection selected;
    QModelIndex current;
    std::vector<QModelIndex> expanded;
    for (RecordNode* n = store_.root()->kids.count ? store_.root()->kids.at(0) : nullptr; n;
         n = store_.nextPreorder(n)) {
        const ULONG fl = RecordStore::recordOf(n)->flRecordAttr;
        if (!(fl & (CRA_SELECTED | CRA_CURSORED | CRA_EXPANDED)))
            continue;
        // A record the current view does not show as a row has no index; its flags stay and count
        // again after the next change of view.
        QModelIndex i = model_->indexOf(n);
        if (!i.isValid())
            continue;
        if (fl & CRA_SELECTED)
            selected.select(i, i);
        if (fl & CRA_CURSORED)
            current = i;
        if ((fl & CRA_EXPANDED) && !model_->detail())
            expanded.push_back(i);
    }
    // One call replaces the whole selection instead of one change per record. The cursor follows
    // with NoUpdate, which leaves that selection alone.
    selection_->select(selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (current.isValid())
        selection_->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    for (const QModelIndex& i : expanded)
        tree_->setExpanded(i, true);
}

// ---- Columns ----

PFIELDINFO ContainerWidget::allocFieldInfo(ULONG count)
{
    // Example: with 4000 columns allocated, a request for 100 more is refused, as 4100 is above
    // 4096.
    if (count == 0 || count > kMaxFields || allocatedFields_.size() + count > kMaxFields * 4)
        return nullptr;
    PFIELDINFO first = nullptr;
    PFIELDINFO last = nullptr;
    for (ULONG i = 0; i < count; ++i) {
        // Zeroed memory gives every column no flags, no fixed width and no successor, so the last
        // one already ends the chain.
        auto* f = static_cast<PFIELDINFO>(std::calloc(1, sizeof(FIELDINFO)));
        if (!f) {
            // All or nothing: if one allocation fails, the columns made so far are freed along
            // their links, the next link being read before its column goes.
            while (first) {
                PFIELDINFO next = first->pNextFieldInfo;
                allocatedFields_.erase(first);
                std::free(first);
                first = next;
            }
            return nullptr;
        }
        f->cb = sizeof(FIELDINFO);
        allocatedFields_.insert(f);
        if (last)
            last->pNextFieldInfo = f;
        else
            first = f;
        last = f;
    }
    return first;
}

// Inserts a chain of allocated columns and returns the number of columns now shown, or 0 with the
// columns unchanged. The whole chain is checked before the first one goes in.
ULONG ContainerWidget::insertFieldInfo(PFIELDINFO first, const FIELDINFOINSERT* fii)
{
    if (!first || !fii || fii->cFieldInfoInsert == 0 || fii->cFieldInfoInsert > allocatedFields_.size())
        return 0;
    // The owner hears of the edit's end and may change the columns then; look at them afterwards.
    if (edit_.open)
        closeEdit(true);
    if (!alive())
        return 0;
    std::vector<PFIELDINFO> chain;
    PFIELDINFO f = first;
    for (ULONG i = 0; i < fii->cFieldInfoInsert; ++i) {
        // The test for our own allocation comes first, so nothing is read through a null or
        // foreign pointer. A column already inserted, or met twice in the chain, is refused too.
        if (!allocatedFields_.count(f) || isField(f) || std::find(chain.begin(), chain.end(), f) != chain.end())
            return 0;
        chain.push_back(f);
        f = f->pNextFieldInfo;
    }
    // The order field holds either a CMA_ constant or a column pointer, so it is compared as a
    // number before it is taken for a column. The new ones go behind a named column: two columns
    // placed after column 1 become 2 and 3, and the old column 2 becomes 4.
    const uintptr_t order = reinterpret_cast<uintptr_t>(fii->pFieldInfoOrder);
    size_t at;
    if (order == CMA_FIRST)
        at = 0;
    else if (order == CMA_END)
        at = fields_.size();
    else if (isField(fii->pFieldInfoOrder))
        at = static_cast<size_t>(columnOf(fii->pFieldInfoOrder)) + 1;
    else
        return 0;
    {
        QuietScope quiet(quiet_);
        // The list changes inside a model reset, since column numbers shift. All links are
        // rewritten, so that following pNextFieldInfo gives the order shown and not the order the
        // owner had chained.
        model_->resetWith([&] {
            fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(at), chain.begin(), chain.end());
            for (size_t i = 0; i < fields_.size(); ++i)
                fields_[i]->pNextFieldInfo = i + 1 < fields_.size() ? fields_[i + 1] : nullptr;
        });
        // The reset wiped Qt's selection and open branches.
        restoreViewState();
    }
    applyColumns();
    return static_cast<ULONG>(fields_.size());
}

PFIELDINFO ContainerWidget::queryFieldInfo(PFIELDINFO base, USHORT cmd) const
{
    switch (cmd) {
    case CMA_FIRST:
        return fields_.empty() ? nullptr : fields_.front();
    case CMA_LAST:
        return fields_.empty() ? nullptr : fields_.back();
    case CMA_NEXT:
    case CMA_PREV: {
        // Next and previous count from an inserted column; an unknown base, or a step past either
        // end, gives null.
        int c = columnOf(base);
        if (c < 0)
            return nullptr;
        c += cmd == CMA_NEXT ? 1 : -1;
        return c >= 0 && static_cast<size_t>(c) < fields_.size() ? fields_[static_cast<size_t>(c)] : nullptr;
    }
    default:
        return nullptr;
    }
}

// Redraws and measures again the listed records after the owner changed their contents. Records
// that are not inserted are skipped and do not make the call fail.
BOOL ContainerWidget::invalidateRecords(PRECORDCORE* records, USHORT count)
{
    if (!records)
        return FALSE;
    const int last = static_cast<int>(fields_.size()) - 1;
    for (USHORT i = 0; i < count; ++i) {
        RecordNode* n = store_.findInserted(records[i]);
        if (!n)
            continue;
        // A detail view without columns has no cell to name in the signal, so none is sent. The
        // tree always has column 0.
        if (last >= 0 || !model_->detail())
            emit model_->dataChanged(model_->indexOf(n, 0), model_->indexOf(n, model_->detail() ? last : 0));
        if (model_->detail())
            scheduleGrow(records[i]);
        else
            names_.changed(n);
    }
    applyNameColumn();
    return TRUE;
}

BOOL ContainerWidget::invalidateFieldInfo()
{
    model_->refreshAll();
    // Fitted at once and not queued, so a split position queried right after this already follows
    // the new widths.
    fitColumns();
    return TRUE;
}

// ---- Selection ----

PRECORDCORE ContainerWidget::queryEmphasis(PRECORDCORE after, USHORT attr) const
{
    // after is either the constant CMA_FIRST, which starts at the top, or a record to go on from.
    // A record no longer inserted ends the owner's loop with null.
    RecordNode* from = nullptr;
    if (reinterpret_cast<uintptr_t>(after) != CMA_FIRST) {
        from = store_.findInserted(after);
        if (!from)
            return nullptr;
    }
    return store_.findWithAttr(from, attr);
}

// Carries a record flag over to Qt. A record without a row in the current view is passed over; its
// flag alone remembers the state until restoreViewState.
void ContainerWidget::syncQtSelection(RecordNode* n, bool on)
{
    QModelIndex i = model_->indexOf(n);
    if (i.isValid())
        selection_->select(i, (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                  QItemSelectionModel::Rows);
}

// Sets or clears emphasis on one record. Flags and Qt selection change together in a quiet scope,
// and the owner hears about it only after all of them are settled. Only records whose CRA_SELECTED
// really changed are reported; setting a selected record again sends nothing.
BOOL ContainerWidget::setEmphasis(PRECORDCORE record, bool on, USHORT attr)
{
    RecordNode* n = store_.findInserted(record);
    if (!n)
        return FALSE;
    std::vector<PRECORDCORE> lost;
    std::vector<PRECORDCORE> gained;
    {
        QuietScope quiet(quiet_);
        if (attr & CRA_SELECTED) {
            const bool was = (record->flRecordAttr & CRA_SELECTED) != 0;
            if (on && !was) {
                // In single selection the others have to give way first.
                if (!extended_) {
                    for (PRECORDCORE other = store_.findWithAttr(nullptr, CRA_SELECTED); other;
                         other = store_.findWithAttr(RecordStore::nodeOf(other), CRA_SELECTED)) {
                        // The search continues from the record just deselected, so it does not
                        // start at the top for each one.
                        store_.setSelected(RecordStore::nodeOf(other), false);
                        syncQtSelection(RecordStore::nodeOf(other), false);
                        lost.push_back(other);
                    }
                }
                store_.setSelected(n, true);
                syncQtSelection(n, true);
                gained.push_back(record);
            } else if (!on && was) {
                store_.setSelected(n, false);
                syncQtSelection(n, false);
                lost.push_back(record);
            }
        }
        // The record selected last is the cursored one, so the keyboard goes on from it.
        if (((attr & CRA_SELECTED) && on) || ((attr & CRA_CURSORED) && on)) {
            // NoUpdate moves the cursor and leaves the selection alone; onCurrentChanged then
            // carries CRA_CURSORED from the old record to the new one. A record without a row gets
            // the flag directly.
            QModelIndex i = model_->indexOf(n);
            if (i.isValid())
                selection_->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
            else
                record->flRecordAttr |= CRA_CURSORED;
        } else if ((attr & CRA_CURSORED) && !on) {
            // The cursor is taken away only if it stands on this record; the flag is cleared in
            // either case.
            if (model_->nodeAt(selection_->currentIndex()) == n)
                selection_->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            record->flRecordAttr &= ~CRA_CURSORED;
        }
        // The remaining bits are plain flags. Expansion is left out because it has to go through
        // expandTree, which also moves the tree and the name column.
        const ULONG other = attr & ~(CRA_SELECTED | CRA_CURSORED | CRA_EXPANDED | CRA_COLLAPSED);
        if (on)
            record->flRecordAttr |= other;
        else
            record->flRecordAttr &= ~other;
    }
    notifyEmphasis(lost, gained);
    return TRUE;
}

// Reports the records that lost the selection before those that gained it: moving from A to B
// sends a notice for A, then one for B. The owner may act on each notice, so the container and the
// record are checked again before the next.
void ContainerWidget::notifyEmphasis(const std::vector<PRECORDCORE>& lost, const std::vector<PRECORDCORE>& gained)
{
    for (const auto* list : {&lost, &gained})
        for (PRECORDCORE r : *list) {
            if (!alive())
                return;
            if (!store_.findInserted(r))
                continue;
            NOTIFYRECORDEMPHASIS nre{hwnd_, r, CRA_SELECTED};
            notifyOwner(hwnd_, CN_EMPHASIS, &nre);
        }
}

// Takes selection changes made in the views over into the record flags. All flags are brought up
// to date before the first notice, so an owner that queries the selection in its handler sees the
// final state.
void ContainerWidget::onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (quiet_) {
        // Only a removal looks at these afterwards; elsewhere they would pile up.
        if (!collectQuietSelections_)
            return;
        for (const QItemSelectionRange& range : selected)
            for (int row = range.top(); row <= range.bottom(); ++row)
                selectedWhileQuiet_.emplace_back(model_->index(row, 0, range.parent()));
        return;
    }
    std::vector<PRECORDCORE> lost;
    std::vector<PRECORDCORE> gained;
    // A record may turn up in more than one range; it is handled once.
    std::unordered_set<RecordNode*> seen;
    for (const QItemSelectionRange& range : deselected)
        for (int row = range.top(); row <= range.bottom(); ++row) {
            QModelIndex i = model_->index(row, 0, range.parent());
            RecordNode* n = model_->nodeAt(i);
            if (!n || !seen.insert(n).second)
                continue;
            PRECORDCORE r = RecordStore::recordOf(n);
            // Both tests are needed: the flag shows that the record has not been dealt with, and
            // the selection model shows that the row is still deselected now.
            if ((r->flRecordAttr & CRA_SELECTED) && !selection_->isSelected(i)) {
                store_.setSelected(n, false);
                lost.push_back(r);
            }
        }
    seen.clear();
    for (const QItemSelectionRange& range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row) {
            QModelIndex i = model_->index(row, 0, range.parent());
            RecordNode* n = model_->nodeAt(i);
            if (!n || !seen.insert(n).second)
                continue;
            PRECORDCORE r = RecordStore::recordOf(n);
            if (!(r->flRecordAttr & CRA_SELECTED) && selection_->isSelected(i)) {
                store_.setSelected(n, true);
                gained.push_back(r);
            }
        }
    notifyEmphasis(lost, gained);
}

void ContainerWidget::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Runs in quiet scopes too, since it sends nothing and the cursor flag has to follow every
    // move. A node that is no longer inserted keeps its flags.
    if (RecordNode* p = model_->nodeAt(previous); p && p->inserted)
        RecordStore::recordOf(p)->flRecordAttr &= ~CRA_CURSORED;
    if (RecordNode* c = model_->nodeAt(current); c && c->inserted)
        RecordStore::recordOf(c)->flRecordAttr |= CRA_CURSORED;
}

// ---- Gestures ----

void ContainerWidget::enterPressed(QAbstractItemView*)
{
    // TRUE marks the keyboard; doubleClicked sends the same notice with FALSE. The record is null
    // when there is no cursor.
    NOTIFYRECORDENTER nre{hwnd_, TRUE, cursoredRecord()};
    notifyOwner(hwnd_, CN_ENTER, &nre);
}

// The owner's answer decides: a non-zero one is returned as true.
bool ContainerWidget::spacePressed(QAbstractItemView*)
{
    return LONGFROMMR(notifyOwner(hwnd_, CN_SPACE, cursoredRecord())) != 0;
}

void ContainerWidget::doubleClicked(QAbstractItemView*, const QModelIndex& index)
{
    NOTIFYRECORDENTER nre{hwnd_, FALSE, recordAt(index)};
    notifyOwner(hwnd_, CN_ENTER, &nre);
}

void ContainerWidget::contextMenu(QAbstractItemView* view, const QModelIndex& index, bool keyboard)
{
    // From the keyboard the menu belongs at the record (just below its name, which stays in
    // sight), not wherever the mouse pointer is: while the owner handles the notification,
    // the pointer position it asks for is there.
    std::optional<QPoint> at;
    if (keyboard && index.isValid() && view) {
        QRect rect = view->visualRect(index);
        // A column the pane does not show has an empty rectangle.
        for (int c = 0; rect.isEmpty() && c < view->model()->columnCount(index.parent()); ++c)
            rect = view->visualRect(index.siblingAtColumn(c));
        if (!rect.isEmpty()) {
            // Only the visible part of the row counts. A visible part 200 wide puts the point 16
            // from its left edge, one 20 wide puts it at 10. A row scrolled out of sight gives the
            // viewport's top left corner.
            QRect shown = rect.intersected(view->viewport()->rect());
            QPoint local = shown.isEmpty() ? view->viewport()->rect().topLeft()
                                           : QPoint(shown.left() + std::min(16, shown.width() / 2), shown.bottom());
            at = view->viewport()->mapToGlobal(local);
        }
    }
    // Set only for the length of the notification. A menu asked for with the mouse passes null and
    // so leaves the real pointer position in force.
    setGesturePoint(at ? &*at : nullptr);
    notifyOwner(hwnd_, CN_CONTEXTMENU, recordAt(index));
    setGesturePoint(nullptr);
}

void ContainerWidget::helpPressed(QAbstractItemView*)
{
    notifyOwner(hwnd_, CN_HELP, cursoredRecord());
}

// Starts a name edit in the tree or a cell edit in the detail view. There the column has to hold
// strings and must not be read-only; otherwise the gesture does nothing.
void ContainerWidget::editGesture(QAbstractItemView*, const QModelIndex& index)
{
    RecordNode* n = model_->nodeAt(index);
    if (!n || !n->inserted)
        return;
    if (!model_->detail()) {
        Window* w = pm::window(hwnd_);
        startEdit(EditKind::Name, n, nullptr, w ? static_cast<USHORT>(w->id) : 0);
        return;
    }
    PFIELDINFO f = fieldAt(index.column());
    if (f && (f->flData & CFA_STRING) && !(f->flData & CFA_FIREADONLY))
        startEdit(EditKind::Cell, n, f, paneOf(index.column())->paneId());
}

bool ContainerWidget::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        for (CnrTableView* pane : {left_, right_}) {
            if (!pane || watched != pane->header()->viewport())
                continue;
            auto* me = static_cast<QMouseEvent*>(e);
            // A title edit starts with a double click or with Alt and the left button.
            const bool gesture = me->button() == Qt::LeftButton &&
                                 (e->type() == QEvent::MouseButtonDblClick || (me->modifiers() & Qt::AltModifier));
            // Comes before the column is looked up, because ending the edit tells the owner, which
            // may change the columns.
            pointerPressed();
            // An ordinary press goes on to the header, so dragging a column border still works.
            if (!gesture)
                break;
            const int column = pane->header()->logicalIndexAt(me->position().toPoint());
            PFIELDINFO f = fieldAt(column);
            if (f && !(f->flTitle & CFA_FITITLEREADONLY))
                startEdit(EditKind::Title, nullptr, f, pane->paneId());
            // The gesture is swallowed even over a read-only title or an empty part of the header.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void ContainerWidget::viewScrolled()
{
    placeEditor();
}

// A press elsewhere commits what was typed, just as Enter would.
void ContainerWidget::pointerPressed()
{
    if (edit_.open)
        closeEdit(true);
}

// ---- Editing ----

PSZ* ContainerWidget::textSlot(EditKind kind, RecordNode* n, PFIELDINFO f) const
{
    // Gives the address of the text pointer inside the record or column, not the text itself. The
    // owner may replace that pointer, so callers fetch the slot anew instead of keeping the
    // string.
    switch (kind) {
    case EditKind::Name:
        return n ? &RecordStore::recordOf(n)->pszTree : nullptr;
    case EditKind::Cell: {
        if (!n || !f)
            return nullptr;
        const size_t bytes = RecordStore::recordBytes(n);
        // The whole pointer has to lie inside the record and be aligned. With 64-byte records and
        // 8-byte pointers offset 56 passes, 60 leaves too few bytes and 52 is not aligned. The
        // first test also keeps the unsigned subtraction from wrapping.
        if (f->offStruct > bytes || bytes - f->offStruct < sizeof(PSZ) || f->offStruct % alignof(PSZ) != 0)
            return nullptr;
        return reinterpret_cast<PSZ*>(reinterpret_cast<char*>(RecordStore::recordOf(n)) + f->offStruct);
    }
    case EditKind::Title:
        return f ? reinterpret_cast<PSZ*>(&f->pTitleData) : nullptr;
    }
    return nullptr;
}

// Looks the record up by its pointer and does not touch edit_.node, which may have been freed
// while the owner was handling a notice.
bool ContainerWidget::editTargetValid() const
{
    if (edit_.kind == EditKind::Title)
        return isField(edit_.field);
    if (!store_.findInserted(edit_.data.pRecord))
        return false;
    return edit_.kind == EditKind::Name || isField(edit_.field);
}

// What is filled in picks the kind of edit: a record alone is a name in the tree, a record with a
// column is a cell, a column alone is a title. Each is refused when the current view does not show
// it, and cells and titles also when they are read-only.
BOOL ContainerWidget::openEdit(const CNREDITDATA* request)
{
    if (!request)
        return FALSE;
    PRECORDCORE r = request->pRecord;
    PFIELDINFO f = request->pFieldInfo;
    const bool detail = model_->detail();
    if (r && !f) {
        RecordNode* n = store_.findInserted(r);
        if (!n || detail)
            return FALSE;
        Window* w = pm::window(hwnd_);
        return startEdit(EditKind::Name, n, nullptr, w ? static_cast<USHORT>(w->id) : 0) ? TRUE : FALSE;
    }
    if (r && f) {
        RecordNode* n = store_.findInserted(r);
        if (!n || !detail || !isField(f) || !model_->indexOf(n).isValid())
            return FALSE;
        if (!(f->flData & CFA_STRING) || (f->flData & CFA_FIREADONLY))
            return FALSE;
        return startEdit(EditKind::Cell, n, f, paneOf(columnOf(f))->paneId()) ? TRUE : FALSE;
    }
    if (!r && f) {
        if (!detail || !isField(f) || (f->flTitle & CFA_FITITLEREADONLY) || !(attr_ & CA_DETAILSVIEWTITLES))
            return FALSE;
        return startEdit(EditKind::Title, nullptr, f, paneOf(columnOf(f))->paneId()) ? TRUE : FALSE;
    }
    return FALSE;
}

// Opens an edit: ends the one before it, records the session, announces CN_BEGINEDIT and only then
// creates the editor. It returns false whenever the owner's reaction has taken the target, the
// session or the container away.
bool ContainerWidget::startEdit(EditKind kind, RecordNode* n, PFIELDINFO f, USHORT paneId)
{
    // Taken from the node now, since ending the previous edit can free the node. The lookup
    // afterwards goes by the record pointer.
    PRECORDCORE record = n ? RecordStore::recordOf(n) : nullptr;
    if (edit_.open) {
        closeEdit(true);
        if (!alive())
            return false;
        if (record && !store_.findInserted(record))
            return false;
        if (f && !isField(f))
            return false;
    }
    PSZ* slot = textSlot(kind, n, f);
    if (!slot)
        return false;
    edit_ = EditSession{};
    edit_.open = true;
    // Tells this session from a later one. If the owner ends this edit and opens another inside a
    // notice, edit_.open alone would look as if nothing had happened.
    edit_.serial = ++editSerial_;
    edit_.kind = kind;
    edit_.node = n;
    edit_.field = f;
    // The stored bytes are kept beside the decoded text, so text that was not changed can be given
    // back byte for byte.
    edit_.original = *slot ? std::string(*slot) : std::string();
    edit_.originalText = decodeBytes(edit_.original.data(), edit_.original.size());
    edit_.data.cb = sizeof(CNREDITDATA);
    edit_.data.hwndCnr = hwnd_;
    edit_.data.pRecord = record;
    edit_.data.pFieldInfo = f;
    edit_.data.ppszText = slot;
    // Counts the closing zero: "abc" is 4.
    edit_.data.cbText = static_cast<ULONG>(edit_.original.size() + 1);
    edit_.data.id = paneId;
    const unsigned serial = edit_.serial;

    // The owner gets a copy, so what it writes there does not change the session.
    CNREDITDATA begin = edit_.data;
    notifyOwner(hwnd_, CN_BEGINEDIT, &begin);
    // The owner may have ended the edit, removed the record or destroyed us meanwhile.
    if (!alive() || !edit_.open || edit_.serial != serial)
        return false;
    if (!editTargetValid()) {
        closeEdit(false);
        return false;
    }

    QAbstractItemView* view = kind == EditKind::Name ? static_cast<QAbstractItemView*>(tree_) : paneOf(columnOf(f));
    edit_.view = view;
    // The editor is deleted later, not at once, so it may still call back after its session has
    // ended. The serial keeps such a late call away from a newer edit.
    EditorActions actions{[this, serial] {
                              if (edit_.open && edit_.serial == serial)
                                  closeEdit(true);
                          },
                          [this, serial] {
                              if (edit_.open && edit_.serial == serial)
                                  closeEdit(false);
                          },
                          [this, serial](bool forward) {
                              if (edit_.open && edit_.serial == serial)
                                  moveEdit(forward);
                          }};
    if (kind == EditKind::Title) {
        // A title is edited inside the header, a name or cell inside the view's viewport;
        // placeEditor uses the matching coordinates.
        auto* ed = new CnrTitleEditor(std::move(actions), paneOf(columnOf(f))->header()->viewport());
        ed->setPlainText(edit_.originalText);
        // The editor turns CR LF into one break; unchanged means as the editor first showed it.
        edit_.originalText = ed->toPlainText();
        ed->selectAll();
        edit_.editor = ed;
    } else {
        auto* ed = new CnrLineEditor(std::move(actions), view->viewport());
        // A longer text stored by another program must open whole, or Enter would store it cut.
        ed->setMaxLength(std::max(ed->maxLength(), int(edit_.originalText.size())));
        ed->setText(edit_.originalText);
        ed->selectAll();
        // Cells are checked as pages are; names are not (the outline has no Spelling menu).
        if (kind == EditKind::Cell)
            new CellSpelling(ed);
        edit_.editor = ed;
        {
            QuietScope quiet(quiet_);
            view->scrollTo(model_->indexOf(n, kind == EditKind::Cell ? columnOf(f) : 0));
        }
        // Scrolling reaches viewScrolled and other handlers, so the session is checked once more.
        if (!alive() || !edit_.open || edit_.serial != serial)
            return false;
    }
    placeEditor();
    if (edit_.editor) {
        edit_.editor->show();
        edit_.editor->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// Finds the next editable column in one direction, passing over read-only and non-string ones.
// With columns 0 and 2 editable and 1 read-only, forward from 0 gives 2. It crosses from pane to
// pane, since it walks fields_, and gives null at either end and for names.
PFIELDINFO ContainerWidget::editableNeighbour(EditKind kind, PFIELDINFO from, bool forward) const
{
    const int at = columnOf(from);
    if (kind == EditKind::Name || at < 0)
        return nullptr;
    const int step = forward ? 1 : -1;
    for (int c = at + step; c >= 0 && static_cast<size_t>(c) < fields_.size(); c += step) {
        PFIELDINFO f = fields_[static_cast<size_t>(c)];
        const bool editable = kind == EditKind::Title ? !(f->flTitle & CFA_FITITLEREADONLY)
                                                      : (f->flData & CFA_STRING) && !(f->flData & CFA_FIREADONLY);
        if (editable)
            return f;
    }
    return nullptr;
}

void ContainerWidget::moveEdit(bool forward)
{
    // closeEdit ends the session, so the place to move on from has to be copied first.
    const EditSession from = edit_;
    closeEdit(true);
    // The owner heard the commit and the end: it may have removed the row or the column.
    if (!alive() || edit_.open || !isField(from.field))
        return;
    PFIELDINFO next = editableNeighbour(from.kind, from.field, forward);
    if (!next)
        return;
    RecordNode* n = nullptr;
    if (from.kind == EditKind::Cell) {
        n = store_.findInserted(from.data.pRecord);
        if (!n || !model_->indexOf(n).isValid())
            return;
    }
    if (!startEdit(from.kind, n, next, paneOf(columnOf(next))->paneId()) || !edit_.open)
        return;
    // Sent after the new edit's own CN_BEGINEDIT, once its editor is in place.
    CNREDITDATA moved = edit_.data;
    notifyOwner(hwnd_, CN_EDITMOVED, &moved);
}

// Puts the open editor over its cell, name or title. It is called after whatever may move that
// place: scrolling, sorting, fitting, moving the split or removing records. Without an editor it
// does nothing.
void ContainerWidget::placeEditor()
{
    if (!edit_.open || !edit_.editor || !edit_.view)
        return;
    QAbstractItemView* view = edit_.view;
    QWidget* ed = edit_.editor;
    if (edit_.kind == EditKind::Title) {
        const int c = columnOf(edit_.field);
        if (c < 0)
            return;
        QHeaderView* h = paneOf(c)->header();
        // A title editor is at least 60 wide, even over a narrower column.
        ed->setGeometry(h->sectionViewportPosition(c), 0, std::max(h->sectionSize(c), 60), h->height());
        return;
    }
    const int c = edit_.kind == EditKind::Cell ? columnOf(edit_.field) : 0;
    QModelIndex i = model_->indexOf(edit_.node, c);
    QRect r = i.isValid() ? view->visualRect(i) : QRect();
    if (r.isEmpty()) {
        ed->hide();  // scrolled or collapsed out of sight; losing the focus will commit it
        return;
    }
    if (edit_.kind == EditKind::Name) {
        // Starts the editor to the right of the icon, so the icon stays visible.
        if (!model_->data(i, Qt::DecorationRole).isNull())
            r.setLeft(r.left() + view->iconSize().width() + 4);
        r.setWidth(std::max(r.width(), 120));
    } else if (edit_.kind == EditKind::Cell) {
        // A narrow column (an empty one fits its title) still gives room to type, up to the
        // pane's right edge.
        const int room = view->viewport()->width() - r.left();
        // Example: a cell 50 wide with 400 of room gets 200; with only 120 left to the pane's edge
        // it gets 120. A cell already wider keeps its width.
        r.setWidth(std::max(r.width(), std::min(kMinCellEditorWidth, room)));
    }
    // No taller than the row plus a little, so the next row stays clickable.
    r.setHeight(std::max(r.height(), ed->fontMetrics().height() + 4));
    ed->setGeometry(r);
    // Brings back an editor hidden earlier when its row was out of sight, but only while its
    // parent is on screen.
    if (!ed->isVisible() && ed->parentWidget() && ed->parentWidget()->isVisible())
        ed->show();
}

// Gives the bytes to store for what the editor now shows. Without an editor it returns the
// original bytes and reports no text, so closeEdit does not commit.
std::string ContainerWidget::typedBytes(const EditSession& s, bool* haveText)
{
    QString text;
    bool have = false;
    if (s.editor) {
        if (auto* line = dynamic_cast<QLineEdit*>(s.editor.data()))
            text = line->text();
        else if (auto* plain = dynamic_cast<QPlainTextEdit*>(s.editor.data()))
            text = plain->toPlainText();
        have = true;
    }
    if (haveText)
        *haveText = have;
    // Unchanged text keeps its bytes as they were, line breaks from elsewhere included.
    if (!have || text == s.originalText)
        return s.original;
    return cleanText(encodeAs(text, s.original), s.kind != EditKind::Title);
}

BOOL ContainerWidget::queryEditText(CNREDITDATA* where, char* buffer) const
{
    if (!where || !edit_.open || !editTargetValid())
        return FALSE;
    const std::string bytes = typedBytes(edit_);
    // Has to be read now; the next assignment overwrites the caller's structure.
    const ULONG capacity = where->cbText;
    *where = edit_.data;
    where->ppszText = textSlot(edit_.kind, edit_.node, edit_.field);
    where->cbText = static_cast<ULONG>(bytes.size() + 1);
    // Text is copied only if all of it fits, closing zero included. Otherwise the call still
    // succeeds, and cbText tells the caller how large a buffer to bring: 4 for "abc".
    if (buffer && capacity >= where->cbText)
        std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return TRUE;
}

// Ends the open edit, storing the text if commit is set, and sends CN_ENDEDIT either way while the
// container is alive. Returns FALSE only if no edit was open.
BOOL ContainerWidget::closeEdit(bool commit)
{
    if (!edit_.open)
        return FALSE;
    // The session is copied and marked closed before anything else. Hiding the editor takes its
    // focus, and the owner may call back in; both then find no open edit instead of ending this
    // one twice.
    EditSession s = edit_;
    edit_.open = false;
    edit_.editor = nullptr;
    bool haveText = false;
    const std::string bytes = typedBytes(s, &haveText);
    bool hadFocus = false;
    if (s.editor) {
        hadFocus = s.editor->hasFocus();
        s.editor->hide();
        // This may run inside one of the editor's own event handlers, so the editor must outlive
        // the current call.
        s.editor->deleteLater();
    }
    if (hadFocus && s.view)
        s.view->setFocus(Qt::OtherFocusReason);

    // Checks the copied session and not edit_, which by now may describe an edit the owner has
    // opened since.
    auto targetValid = [&] {
        if (!alive())
            return false;
        if (s.kind == EditKind::Title)
            return isField(s.field);
        return store_.findInserted(s.data.pRecord) != nullptr && (s.kind == EditKind::Name || isField(s.field));
    };
    if (commit && haveText && targetValid()) {
        // Unchanged text sends no CN_REALLOCPSZ and writes nothing.
        if (bytes != s.original) {
            CNREDITDATA realloc = s.data;
            realloc.ppszText = textSlot(s.kind, s.node, s.field);
            realloc.cbText = static_cast<ULONG>(bytes.size() + 1);
            // Asks the owner for memory of cbText bytes, closing zero included. A zero answer
            // refuses the change and the old text stays.
            MRESULT answer = notifyOwner(hwnd_, CN_REALLOCPSZ, &realloc);
            if (LONGFROMMR(answer) && targetValid()) {
                // Fetched again, because the owner answers by putting its new pointer into this
                // very slot. The copy relies on that memory holding cbText bytes.
                PSZ* slot = textSlot(s.kind, s.node, s.field);
                if (slot && *slot)
                    std::memcpy(*slot, bytes.c_str(), bytes.size() + 1);
                if (s.kind == EditKind::Title) {
                    const int c = columnOf(s.field);
                    emit model_->headerDataChanged(Qt::Horizontal, c, c);
                    fitColumns();
                } else {
                    QModelIndex i = model_->indexOf(s.node, s.kind == EditKind::Cell ? columnOf(s.field) : 0);
                    if (i.isValid())
                        emit model_->dataChanged(i, i);
                    if (model_->detail()) {
                        scheduleGrow(RecordStore::recordOf(s.node));
                    } else {
                        names_.changed(s.node);
                        applyNameColumn();
                    }
                }
            }
        }
    }
    if (!alive())
        return TRUE;
    // Pointers to a record or column that has gone meanwhile are sent as null, so the owner is not
    // led into freed memory.
    CNREDITDATA end = s.data;
    if (s.kind != EditKind::Title && !store_.findInserted(end.pRecord)) {
        end.pRecord = nullptr;
        end.ppszText = nullptr;  // it pointed into the freed record
    }
    if (s.field && !isField(s.field)) {
        end.pFieldInfo = nullptr;
        end.ppszText = nullptr;
    }
    notifyOwner(hwnd_, CN_ENDEDIT, &end);
    return TRUE;
}

// ---- Destruction ----

void ContainerWidget::destroy()
{
    // A second call does nothing, so the window and the owner may both ask for it.
    if (destroyed_)
        return;
    // An open edit ends with CN_ENDEDIT while the owner can still hear it.
    if (edit_.open)
        closeEdit(false);
    // The owner may have called destroy() from its CN_ENDEDIT handler; the work is then already
    // done.
    if (destroyed_)
        return;
    destroyed_ = true;
    auto it = registry().find(hwnd_);
    if (it != registry().end() && it->second == this)
        registry().erase(it);
    freeEverything();
}

void ContainerWidget::freeEverything()
{
    drag_->clearShown();
    QuietScope quiet(quiet_);
    names_.stop();
    // Records and columns leave inside a model reset, so the views drop their indexes first. The
    // column memory is freed only afterwards, when nothing in the model lists it any more.
    model_->resetWith([&] {
        store_.clear();
        fields_.clear();
    });
    for (PFIELDINFO f : allocatedFields_)
        std::free(f);
    allocatedFields_.clear();
    // It would otherwise still point to a column just freed.
    lastLeft_ = nullptr;
}

// Frees records that were allocated but are not inserted. Inserted ones and unknown pointers are
// skipped without failing the call; removeRecord with CMA_FREE is the way for inserted records.
bool ContainerWidget::freeRecords(PRECORDCORE* records, USHORT count)
{
    if (!records)
        return false;
    std::vector<RecordNode*> lone;
    for (USHORT i = 0; i < count; ++i) {
        RecordNode* n = store_.find(records[i]);
        if (n && !store_.findInserted(records[i]))
            lone.push_back(n);
    }
    for (RecordNode* n : lone)
        store_.freeLone(n);
    return true;
}

// True only if all the listed records are inserted; an empty list counts as false.
bool ContainerWidget::recordsInserted(PRECORDCORE* records, USHORT count) const
{
    if (!records || count == 0)
        return false;
    for (USHORT i = 0; i < count; ++i)
        if (!store_.findInserted(records[i]))
            return false;
    return true;
}

}  // namespace pm
