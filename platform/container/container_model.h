// The item model over a container's record tree: column 0 of the tree view shows a
// record's icon and name; in detail view column c shows the field of the c-th FIELDINFO.
// It owns nothing: records live in the RecordStore, columns in the container.
#pragma once

#include <QAbstractItemModel>
#include <vector>

#include "container/container_records.h"

namespace pm {

class RecordModel : public QAbstractItemModel, public RecordObserver {
public:
    RecordModel(RecordStore& store, const std::vector<PFIELDINFO>& fields, QObject* parent);

    // Detail view shows only the top level, one column per FIELDINFO.
    void setDetail(bool detail);
    bool detail() const { return detail_; }
    void setShowIcons(bool on) { showIcons_ = on; }
    // Runs change between the begin and end of a reset (columns changed, everything freed).
    template <typename F>
    void resetWith(F change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    void refreshAll();
    QModelIndex indexOf(RecordNode* n, int column = 0) const;
    RecordNode* nodeAt(const QModelIndex& index) const
    {
        return index.isValid() && index.model() == this ? static_cast<RecordNode*>(index.internalPointer()) : nullptr;
    }

    // Display text of a cell, decoded from the record's bytes.
    QString cellText(RecordNode* n, int column) const;
    // The lines of a detail cell (1 for one line or none), and of the row's tallest cell:
    // line ends counted in the bytes, nothing decoded.
    int cellLines(RecordNode* n, int column) const;
    int rowLines(RecordNode* n) const;
    // Whether the row shows an icon before its first cell.
    bool hasIcon(RecordNode* n) const;
    QString titleText(int column) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // RecordObserver
    void beginInsert(RecordNode* parent, uint32_t row, uint32_t count) override;
    void endInsert() override;
    void beginRemove(RecordNode* parent, uint32_t row, uint32_t count) override;
    void endRemove() override;
    void beginReorder() override;
    void endReorder() override;
    void beginRemoveAll() override { beginResetModel(); }
    void endRemoveAll() override { endResetModel(); }

private:
    bool shown(RecordNode* parent) const { return !detail_ || parent == nullptr; }

    RecordStore& store_;
    const std::vector<PFIELDINFO>& fields_;
    bool detail_ = false;
    bool showIcons_ = true;
    std::vector<bool> pendingShown_;  // whether the change in progress was announced
    QModelIndexList reorderFrom_;
    std::vector<std::pair<RecordNode*, int>> reorderNodes_;
};

// Qt alignment for CFA_ alignment bits.
Qt::Alignment alignmentOf(ULONG fl);
// A CDATE as the container shows it ("" when never set).
QString dateText(const CDATE& d);

}  // namespace pm
