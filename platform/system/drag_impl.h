// The parts of drag and drop the widgets share: what a drag carries and what a receiver is
// told of it.
#pragma once

#include <Qt>
#include <functional>

#include "platform/pmdrag.h"

class QMimeData;
class QPixmap;
class QPoint;

namespace pm {

QMimeData* dragMimeData(const DRAGBLOCK* blocks, ULONG count, const char* text);
DRAGINFO dragInfoFor(const QMimeData* data, Qt::DropActions allowed, Qt::KeyboardModifiers keys, POINTL pt);
Qt::DropAction dropActionOf(USHORT operation);

// The picture the next drag that source starts shows under the pointer (a null pixmap:
// none), with the pointer at hotSpot in it: what a control offers before it asks its owner.
void offerDragImage(HWND source, const QPixmap& pixmap, const QPoint& hotSpot);

// Runs a drag in place of the system's drag loop (the test hooks' drags); none: the system's.
using DragLoop = std::function<Qt::DropAction(QMimeData* data, Qt::DropActions allowed)>;
void setDragLoop(DragLoop loop);

}  // namespace pm
