// One container window: its records and columns, the settings, the views, the selection
// and expansion kept in the records' attributes, the in-place edit, and the notifications
// to the owner. The window procedure (container.cpp) calls one method per message.
#pragma once

#include <QPointer>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <string>
#include <unordered_set>
#include <vector>

#include "container/container_drag.h"
#include "container/container_model.h"
#include "container/container_names.h"
#include "container/container_view.h"

class QItemSelectionModel;
class QItemSelection;
class QLabel;
class QStackedWidget;

namespace pm {

class ContainerWidget : public QWidget, public ViewHost {
public:
    ContainerWidget(HWND hwnd, ULONG style, QWidget* parent);
    ~ContainerWidget() override;

    static ContainerWidget* find(HWND hwnd);

    // Messages
    PRECORDCORE allocRecord(ULONG extra, ULONG count);
    ULONG insertRecord(PRECORDCORE first, const RECORDINSERT* ri);
    LONG removeRecord(PRECORDCORE* records, USHORT count, USHORT flags);
    PRECORDCORE queryRecord(PRECORDCORE record, USHORT cmd) const;
    // Frees records that were allocated and never inserted; inserted ones are left alone.
    bool freeRecords(PRECORDCORE* records, USHORT count);
    // Whether every record is in the container now.
    bool recordsInserted(PRECORDCORE* records, USHORT count) const;
    BOOL expandTree(PRECORDCORE record, bool expand);
    ULONG queryCnrInfo(CNRINFO* info, ULONG bytes) const;
    BOOL setCnrInfo(const CNRINFO* info, ULONG flags);
    PFIELDINFO allocFieldInfo(ULONG count);
    ULONG insertFieldInfo(PFIELDINFO first, const FIELDINFOINSERT* fii);
    PFIELDINFO queryFieldInfo(PFIELDINFO base, USHORT cmd) const;
    BOOL invalidateFieldInfo();
    BOOL invalidateRecords(PRECORDCORE* records, USHORT count);
    PRECORDCORE queryEmphasis(PRECORDCORE after, USHORT attr) const;
    BOOL setEmphasis(PRECORDCORE record, bool on, USHORT attr);
    BOOL openEdit(const CNREDITDATA* request);
    BOOL closeEdit(bool commit);
    BOOL queryEditText(CNREDITDATA* where, char* buffer) const;
    BOOL sortRecords(PFNCNRSORT cmp, PVOID storage);
    void destroy();

    // For tests and the benchmark: the views as they are.
    CnrTreeView* treeView() const { return tree_; }
    CnrTableView* leftPane() const { return left_; }
    CnrTableView* rightPane() const { return right_; }
    QWidget* editor() const { return edit_.editor; }
    RecordModel* model() const { return model_; }
    ContainerDragDrop* dragDrop() const { return drag_; }
    size_t quietSelectionsHeld() const { return selectedWhileQuiet_.size(); }

    // ViewHost
    void enterPressed(QAbstractItemView* view) override;
    void doubleClicked(QAbstractItemView* view, const QModelIndex& index) override;
    void contextMenu(QAbstractItemView* view, const QModelIndex& index, bool keyboard) override;
    void helpPressed(QAbstractItemView* view) override;
    bool spacePressed(QAbstractItemView* view) override;
    void editGesture(QAbstractItemView* view, const QModelIndex& index) override;
    void viewScrolled() override;
    void pointerPressed() override;
    bool treeLines() const override { return (attr_ & CA_TREELINE) != 0; }
    const RecordStore& store() const override { return store_; }
    PFIELDINFO fieldAt(int column) const override;
    int rowLines(const QModelIndex& index) const override;
    bool rowHasIcon(const QModelIndex& index) const override;

protected:
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class EditKind { Name, Cell, Title };
    struct EditSession {
        bool open = false;
        EditKind kind = EditKind::Name;
        RecordNode* node = nullptr;
        PFIELDINFO field = nullptr;
        CNREDITDATA data{};
        std::string original;
        QString originalText;
        QPointer<QWidget> editor;
        QPointer<QAbstractItemView> view;
        unsigned serial = 0;
    };

    // The bytes a commit of the session would store, from what its editor holds now.
    static std::string typedBytes(const EditSession& s, bool* haveText = nullptr);
    bool alive() const;
    bool isDetail() const { return (attr_ & CV_DETAIL) && !(attr_ & CV_TREE); }
    bool isField(PFIELDINFO f) const;
    int columnOf(PFIELDINFO f) const;
    CnrTableView* paneOf(int column) const;
    QAbstractItemView* activeView() const;
    PRECORDCORE recordAt(const QModelIndex& index) const;
    PRECORDCORE cursoredRecord() const;

    void applyWindowAttr(ULONG old);
    // Only the views shown hear the model: each of its notices costs every view and header
    // that listens, and a hidden view has nothing to show.
    void attachViews(bool detail);
    void applyColumns();
    void applySplit();
    LONG shownSplit() const;
    void layoutHeaders();
    void restoreViewState();
    void syncQtSelection(RecordNode* n, bool on);
    // The tree view's column follows its widest shown row (NameColumn).
    void markExpanded(RecordNode* n, bool expanded);
    void rebuildNameColumn();
    void applyNameColumn();
    // The width of a row's icon and name; a name of plain ASCII is added up from the font's
    // advances instead of being laid out.
    int measureName(RecordNode* n);

    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onExpanded(const QModelIndex& index, bool expanded);
    void notifyEmphasis(const std::vector<PRECORDCORE>& lost, const std::vector<PRECORDCORE>& gained);

    // Editing
    PSZ* textSlot(EditKind kind, RecordNode* n, PFIELDINFO f) const;
    bool startEdit(EditKind kind, RecordNode* n, PFIELDINFO f, USHORT paneId);
    // Tab and Shift+Tab: commit, then edit the next or previous editable cell of the row (or
    // heading); past the last or the first the edit ends.
    void moveEdit(bool forward);
    PFIELDINFO editableNeighbour(EditKind kind, PFIELDINFO from, bool forward) const;
    void placeEditor();
    bool editTargetValid() const;
    void abandonEditIfWithin(const std::vector<RecordNode*>& removing);
    void forgetQtStateWithin(const std::vector<RecordNode*>& removing);
    // The record that takes the selection when these go with a selected record: the next
    // sibling that stays, else the previous one, else the nearest ancestor that stays.
    PRECORDCORE heirOfSelection(const std::vector<RecordNode*>& removing);
    // Both panes take in rows that came or went before anything scrolls either: a pane laid
    // out later would take the scroll of the other within its old length, and the panes would
    // show different rows.
    void layOutPanes();
    void scheduleFit();
    void scheduleGrow(PRECORDCORE record);
    void postFit();
    void fitColumns();
    void growColumns();
    void freeEverything();

    HWND hwnd_;
    bool extended_;
    bool destroyed_ = false;
    RecordStore store_;
    NameColumn names_;
    QStyleOptionViewItem nameOption_;  // taken again with every rebuild of names_
    // For measureName, made again with nameOption_: the advance of each printable ASCII
    // character (none yet: 0 entries), and the width beside the text, with and without an icon.
    std::vector<double> asciiAdvance_;
    int besideText_[2] = {-1, -1};
    std::vector<PFIELDINFO> fields_;
    std::unordered_set<PFIELDINFO> allocatedFields_;  // every column we hold, inserted or not
    ULONG attr_ = 0;
    std::string title_;
    PFIELDINFO lastLeft_ = nullptr;
    LONG splitX_ = 0;

    RecordModel* model_ = nullptr;
    QItemSelectionModel* selection_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    CnrTreeView* tree_ = nullptr;
    CnrSplitter* split_ = nullptr;
    CnrTableView* left_ = nullptr;
    CnrTableView* right_ = nullptr;
    ContainerDragDrop* drag_ = nullptr;  // drags from and over the views

    int quiet_ = 0;  // >0: changes of Qt's selection and expansion are ours, not the user's
    std::vector<QPersistentModelIndex> selectedWhileQuiet_;  // only while removing records
    bool collectQuietSelections_ = false;
    EditSession edit_;
    unsigned editSerial_ = 0;
    bool fitPending_ = false;
    bool fullFit_ = false;
    static constexpr size_t kMaxGrowRows = 256;
    std::vector<PRECORDCORE> growRows_;  // rows the pending fit measures, unless it fits whole
};

}  // namespace pm
