// A drop as Qt delivers one from a drag of another program (or of this one): the drag enters
// the deepest widget under the point, moves there and is let go; the window procedures hear
// it as the platform tells them. Then the queue runs, for what the drop posted.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/pmtest.h"
#include "platform/pmwin.h"
#include "platform/window/window_impl.h"

namespace testsupport {

// at: in the window's widget, Qt's coordinates (upper-left origin).
inline Qt::DropAction SendDrop(HWND window, QPoint at, const QMimeData* data,
                               Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction,
                               Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QWidget* top = pm::widgetOf(window);
    if (!top)
        return Qt::IgnoreAction;
    QWidget* target = top->childAt(at);
    if (!target)
        target = top;
    const QPoint p = target->mapFrom(top, at);
    QDragEnterEvent enter(p, allowed, data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(p, allowed, data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return Qt::IgnoreAction;
    }
    QDropEvent drop(QPointF(p), allowed, data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &drop);
    pmtest::processEvents();
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// A file manager's drag of these files.
inline void SetFiles(QMimeData* data, const std::vector<std::string>& paths)
{
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
    data->setUrls(urls);
}

}  // namespace testsupport
