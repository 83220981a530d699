// The container's part in drag and drop: a press and move on a record asks the owner to
// start a drag (CN_INITDRAG); drags over the views become CN_DRAGOVER, CN_DRAGLEAVE and
// CN_DROP with the record and the place beside it; and the place the owner would take is
// shown, a line between records or the record framed. It watches the views' viewports and
// draws on an overlay of its own, so the views themselves know nothing of it.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QTimer>
#include <vector>

#include "platform/pmcnr.h"
#include "platform/pmdrag.h"

class QDropEvent;
class QAbstractItemView;
class QWidget;

namespace pm {

class RecordModel;
class DropFeedback;

class ContainerDragDrop : public QObject {
public:
    ContainerDragDrop(HWND hwnd, QWidget* container, RecordModel* model);
    ~ContainerDragDrop() override;

    // Starts drags from the view and takes drags over it.
    void attach(QAbstractItemView* view);

    // What is shown now: the record and the place (record none: nothing shown).
    PRECORDCORE shownRecord() const { return shown_.record; }
    USHORT shownPlace() const { return shown_.place; }
    // Records are leaving the container: nothing beside them stays shown or is opened.
    void clearShown()
    {
        show(Place());
        springTimer_.stop();
        springRecord_ = nullptr;
    }

    // Where a drop at pos (in view's viewport) would go.
    struct Place {
        PRECORDCORE record = nullptr;
        USHORT place = CDP_ON;
    };
    Place placeAt(const QAbstractItemView* view, QPoint pos) const;

    // What is shown in view's viewport: the row framed (CDP_ON), else a line two pels high
    // between rows; empty when nothing is shown there.
    QRect feedbackRect(const QAbstractItemView* view) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QAbstractItemView* viewOf(QObject* viewport) const;
    bool pressOrMove(QAbstractItemView* view, QEvent* e);
    // Asks the owner about a drag at the event's place and sets the event's answer; the
    // answer (DOR_*) and the place asked about.
    USHORT askOver(QAbstractItemView* view, QDropEvent* e, Place* place, DRAGINFO* info);
    void drop(QAbstractItemView* view, QDropEvent* e);
    void leave();
    void show(Place place);
    void autoScroll();
    // A drag resting on a closed record with children opens it, so that it can go inside.
    void springOpen(QAbstractItemView* view, Place place);
    POINTL containerPoint(const QAbstractItemView* view, QPoint pos) const;

    HWND hwnd_;
    QWidget* container_;
    RecordModel* model_;
    std::vector<QPointer<QAbstractItemView>> views_;
    std::vector<QPointer<DropFeedback>> overlays_;
    struct Press {
        QPointer<QAbstractItemView> view;
        QPoint at;
        QPersistentModelIndex index;
    };
    Press press_;
    Place shown_;
    // The view a drag is over and where, for scrolling while the pointer rests at an edge.
    QPointer<QAbstractItemView> overView_;
    QPoint overAt_;
    QTimer scrollTimer_;
    PRECORDCORE springRecord_ = nullptr;
    QTimer springTimer_;
};

}  // namespace pm
