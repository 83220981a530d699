/*
 * Serves a tree of records to Qt's views in one of two shapes: the tree itself with a single
 * column of names, or a flat list of the top level with a column for each field. An index carries
 * its RecordNode as internal pointer, so a request goes from index to node to the record's bytes,
 * where cellText reads a field at its offset. detail_ picks the shape, so it changes inside a
 * model reset. The observer methods work in begin and end pairs around a change to the records;
 * pendingShown_ and the reorder lists carry what the end call needs.
 */
#include "container/container_model.h"

#include <QApplication>
#include <QColor>
#include <QDate>
#include <QFont>
#include <QIcon>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <cstring>

#include "platform/pmtext.h"
#include "text/text_codec.h"
#include "window/menus.h"
#include "window/window_impl.h"

namespace pm {

// Lightness runs from 0 to 255, so a white base (255) gets the dark red and a base of 40 the light
// one.
static QColor warningColour(const QPalette& palette)
{
    // Qt's palette has no warning role: a red dark enough on a light base and light enough
    // on a dark one to keep about 6:1 against it.
    return palette.color(QPalette::Base).lightness() < 128 ? QColor(0xFF, 0x80, 0x78) : QColor(0xA4, 0x00, 0x00);
}

Qt::Alignment alignmentOf(ULONG fl)
{
    // Each axis gets exactly one flag, as the tests are chained: right wins over centre, top over
    // bottom. With no bits set the result is left and vertically centred.
    Qt::Alignment a;
    if (fl & CFA_RIGHT)
        a |= Qt::AlignRight;
    else if (fl & CFA_CENTER)
        a |= Qt::AlignHCenter;
    else
        a |= Qt::AlignLeft;
    if (fl & CFA_TOP)
        a |= Qt::AlignTop;
    else if (fl & CFA_BOTTOM)
        a |= Qt::AlignBottom;
    else
        a |= Qt::AlignVCenter;
    return a;
}

// The locale's short format, with the year in full: a two-digit year cannot tell 1993 from
// 2093, and these dates span lifetimes.
QString shortDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The test comes first because replacing "yy" inside "yyyy" would double it to eight letters.
    // "dd/MM/yy" becomes "dd/MM/yyyy"; a format that already has four is left alone.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString dateText(const CDATE& d)
{
    // Blank needs all three parts to be zero. A date with day and month 0 but year 1990 goes on,
    // fails isValid and shows as 00/00/1990.
    if (d.day == 0 && d.month == 0 && d.year == 0)
        return QString();
    const QDate date(d.year, d.month, d.day);
    // A date that does not exist (bytes from elsewhere) is shown as its numbers.
    if (!date.isValid())
        return QString::asprintf("%02u/%02u/%04u", unsigned(d.day), unsigned(d.month), unsigned(d.year));
    const QLocale locale;
    return locale.toString(date, shortDateFormat(locale));
}

RecordModel::RecordModel(RecordStore& store, const std::vector<PFIELDINFO>& fields, QObject* parent)
    : QAbstractItemModel(parent), store_(store), fields_(fields)
{
}

void RecordModel::setDetail(bool detail)
{
    // A reset makes views drop their selection and expanded rows, so asking for the mode already
    // set must not cause one.
    if (detail == detail_)
        return;
    beginResetModel();
    detail_ = detail;
    endResetModel();
}

void RecordModel::refreshAll()
{
    int rows = rowCount();
    int cols = columnCount();
    // With no fields in detail view there are no columns, and cols - 1 would announce a last
    // section of -1.
    if (cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
    if (rows > 0 && cols > 0)
        emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
}

QModelIndex RecordModel::indexOf(RecordNode* n, int column) const
{
    // The invalid index returned here is also what Qt takes for the top level, which is how a null
    // parent passed to beginInsert or beginRemove reaches beginInsertRows or beginRemoveRows.
    if (!n || !n->inserted || !n->parent)
        return QModelIndex();
    if (detail_ && !store_.isTop(n->parent))
        return QModelIndex();
    // The row is worked out from the node's present position, so an index made before rows moved
    // must not be kept; the node pointer inside is what identifies the record.
    return createIndex(static_cast<int>(n->row()), column, n);
}

QString RecordModel::cellText(RecordNode* n, int column) const
{
    PRECORDCORE r = RecordStore::recordOf(n);
    if (!detail_) {
        if (column != 0 || !r->pszTree)
            return QString();
        return decodeBytes(r->pszTree, std::strlen(r->pszTree));
    }
    if (column < 0 || static_cast<size_t>(column) >= fields_.size())
        return QString();
    const FIELDINFO* f = fields_[column];
    const char* base = reinterpret_cast<const char*>(r);
    const size_t bytes = RecordStore::recordBytes(n);
    if (f->flData & CFA_STRING) {
        // The offset is compared with the size first, since the unsigned subtraction would wrap
        // for an offset past the end. With 64 bytes and an offset of 60, 4 remain, too few for an
        // 8-byte pointer, so the cell is blank.
        if (f->offStruct > bytes || bytes - f->offStruct < sizeof(char*))
            return QString();
        const char* s = nullptr;
        // Copied out bytewise because the offset comes from the field description and need not be
        // aligned for a pointer.
        std::memcpy(&s, base + f->offStruct, sizeof s);
        return s ? decodeBytes(s, std::strlen(s)) : QString();
    }
    if (f->flData & CFA_DATE) {
        if (f->offStruct > bytes || bytes - f->offStruct < sizeof(CDATE))
            return QString();
        CDATE d;
        std::memcpy(&d, base + f->offStruct, sizeof d);
        return dateText(d);
    }
    return QString();
}

int RecordModel::cellLines(RecordNode* n, int column) const
{
    // These checks mirror those in cellText, so a cell that shows no text there counts as one line
    // here.
    if (!detail_ || column < 0 || static_cast<size_t>(column) >= fields_.size() || !(fields_[column]->flData & CFA_STRING))
        return 1;
    const FIELDINFO* f = fields_[column];
    const size_t bytes = RecordStore::recordBytes(n);
    if (f->offStruct > bytes || bytes - f->offStruct < sizeof(char*))
        return 1;
    const char* s = nullptr;
    std::memcpy(&s, reinterpret_cast<const char*>(RecordStore::recordOf(n)) + f->offStruct, sizeof s);
    // Counting starts at 1 and adds one for each line end: "a\nb" gives 2, and so does "a\n",
    // while a null or empty string stays at 1.
    int lines = 1;
    for (; s && *s; ++s)
        lines += *s == '\n';
    return lines;
}

int RecordModel::rowLines(RecordNode* n) const
{
    int lines = 1;
    for (size_t c = 0; c < fields_.size(); ++c)
        lines = std::max(lines, cellLines(n, static_cast<int>(c)));
    return lines;
}

bool RecordModel::hasIcon(RecordNode* n) const
{
    const RECORDCORE* r = RecordStore::recordOf(n);
    // Must agree with the DecorationRole case in data. Attention and warning signs appear in
    // detail view only, and turning icons off hides them as well.
    return showIcons_ && (r->hptrIcon || (detail_ && (r->flRecordAttr & (CRA_ATTENTION | CRA_WARNING))));
}

QString RecordModel::titleText(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= fields_.size())
        return QString();
    const char* t = static_cast<const char*>(fields_[column]->pTitleData);
    return t ? decodeBytes(t, std::strlen(t)) : QString();
}

// index, rowCount, hasChildren and flags are asked once a shown row on every layout of the
// tree view: they look at the parent's list only, never through another virtual call.
QModelIndex RecordModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || static_cast<size_t>(column) >= (detail_ ? fields_.size() : 1))
        return QModelIndex();
    // An invalid parent means the root's own children. In detail view a valid parent has no
    // children, and in the tree they hang under column 0 only.
    const RecordNode* p = store_.root();
    if (parent.isValid()) {
        if (detail_ || parent.column() != 0 || parent.model() != this)
            return QModelIndex();
        p = static_cast<const RecordNode*>(parent.internalPointer());
    }
    // The cast is sound because negative rows were turned away above; a row equal to count is
    // already past the end.
    if (static_cast<uint32_t>(row) >= p->kids.count)
        return QModelIndex();
    return createIndex(row, column, p->kids.at(static_cast<uint32_t>(row)));
}

QModelIndex RecordModel::parent(const QModelIndex& child) const
{
    RecordNode* n = nodeAt(child);
    // A child of the top level has no parent index as far as Qt is concerned, and in detail view
    // nothing has one.
    if (!n || !n->parent || store_.isTop(n->parent) || detail_)
        return QModelIndex();
    return createIndex(static_cast<int>(n->parent->row()), 0, n->parent);
}

int RecordModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return static_cast<int>(store_.root()->kids.count);
    if (detail_ || parent.column() != 0)
        return 0;
    RecordNode* n = nodeAt(parent);
    return n ? static_cast<int>(n->kids.count) : 0;
}

int RecordModel::columnCount(const QModelIndex&) const
{
    return detail_ ? static_cast<int>(fields_.size()) : 1;
}

bool RecordModel::hasChildren(const QModelIndex& parent) const
{
    // The qualified name binds the call at compile time, avoiding virtual dispatch.
    return RecordModel::rowCount(parent) > 0;
}

QVariant RecordModel::data(const QModelIndex& index, int role) const
{
    RecordNode* n = nodeAt(index);
    if (!n)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(n, index.column());
    case Qt::DecorationRole:
        // In the detail view a record's icon, if it has one, stands before its first cell.
        if (index.column() == 0 && hasIcon(n)) {
            const RECORDCORE* r = RecordStore::recordOf(n);
            // The record's own icon takes precedence over the sign. When both attention and
            // warning are set, the warning sign is the one shown.
            if (r->hptrIcon)
                return iconFromPointer(r->hptrIcon);
            // The sign that does not rest on colour alone, at the start of the row.
            return QApplication::style()->standardIcon((r->flRecordAttr & CRA_WARNING) ? QStyle::SP_MessageBoxWarning
                                                                                      : QStyle::SP_MessageBoxInformation);
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (detail_ && (RecordStore::recordOf(n)->flRecordAttr & CRA_WARNING))
            return warningColour(QApplication::palette());
        return QVariant();
    case Qt::TextAlignmentRole:
        if (detail_ && static_cast<size_t>(index.column()) < fields_.size())
            return QVariant::fromValue(alignmentOf(fields_[index.column()]->flData));
        return QVariant();
    case Qt::FontRole:
        // Only the weight is set: the view's own family and size stay.
        if (detail_ && static_cast<size_t>(index.column()) < fields_.size() &&
            ((fields_[index.column()]->flData & CFA_BOLD) ||
             (RecordStore::recordOf(n)->flRecordAttr & (CRA_ATTENTION | CRA_WARNING)))) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !detail_ || section < 0 || static_cast<size_t>(section) >= fields_.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return titleText(section);
    case Qt::TextAlignmentRole:
        // A heading is aligned by flTitle, separately from its cells, which use flData.
        return QVariant::fromValue(alignmentOf(fields_[section]->flTitle));
    default:
        return QVariant();
    }
}

Qt::ItemFlags RecordModel::flags(const QModelIndex& index) const
{
    if (!nodeAt(index))
        return Qt::NoItemFlags;
    // Editing goes through the container's own editor, never through Qt's.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Tells the view it need not ask for children. The flag is worked out afresh on each call, so
    // a record that gains its first child loses it.
    if (detail_ || nodeAt(index)->kids.count == 0)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

void RecordModel::beginInsert(RecordNode* parent, uint32_t row, uint32_t count)
{
    // Rows under a record do not exist for a detail view, so their changes go unannounced. The
    // decision is stacked so that the matching end call repeats it. Qt wants the last row
    // inclusive: row 3 with count 2 announces 3 to 4, and a count of 0 would give a last row
    // before the first.
    bool show = shown(parent);
    pendingShown_.push_back(show);
    if (show)
        beginInsertRows(indexOf(parent), static_cast<int>(row), static_cast<int>(row + count - 1));
}

void RecordModel::endInsert()
{
    bool show = pendingShown_.back();
    pendingShown_.pop_back();
    if (show)
        endInsertRows();
}

void RecordModel::beginRemove(RecordNode* parent, uint32_t row, uint32_t count)
{
    bool show = shown(parent);
    pendingShown_.push_back(show);
    // Announced while the records are still in place, since indexOf needs the parent's current
    // row.
    if (show)
        beginRemoveRows(indexOf(parent), static_cast<int>(row), static_cast<int>(row + count - 1));
}

void RecordModel::endRemove()
{
    bool show = pendingShown_.back();
    pendingShown_.pop_back();
    if (show)
        endRemoveRows();
}

void RecordModel::beginReorder()
{
    // The signal goes out before the list is taken, because a view may create persistent indexes
    // in response and these must be moved too.
    emit layoutAboutToBeChanged();
    reorderFrom_ = persistentIndexList();
    reorderNodes_.clear();
    // Rows are about to change but nodes keep their identity, so node and column are saved to find
    // each index again. The nodes must stay alive until endReorder.
    for (const QModelIndex& i : reorderFrom_)
        reorderNodes_.emplace_back(nodeAt(i), i.column());
}

void RecordModel::endReorder()
{
    QModelIndexList to;
    to.reserve(reorderFrom_.size());
    // The new list has to match reorderFrom_ entry for entry. A record that moved from row 5 to
    // row 2 gets an index at row 2 with its old column; one without a node becomes invalid.
    for (const auto& [n, column] : reorderNodes_)
        to.push_back(n ? indexOf(n, column) : QModelIndex());
    // The persistent indexes are updated before layoutChanged, so that views reacting to it find
    // their selection and current item on the right records.
    changePersistentIndexList(reorderFrom_, to);
    reorderFrom_.clear();
    reorderNodes_.clear();
    emit layoutChanged();
}

}  // namespace pm

std::string PmDateText(const CDATE& date)
{
    // The same text as a date cell, in UTF-8; an all-zero date gives an empty string.
    QByteArray b = pm::dateText(date).toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}
