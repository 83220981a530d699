// The parts of drag and drop the widgets share: what a drag carries and what a receiver is
// told of it.
#pragma once

#include <Qt>
#include <functional>

#include "platform/pmdrag.h"

class QMimeData;

namespace pm {

QMimeData* dragMimeData(const DRAGBLOCK* blocks, ULONG count, const char* text);
DRAGINFO dragInfoFor(const QMimeData* data, Qt::DropActions allowed, Qt::KeyboardModifiers keys, POINTL pt);
Qt::DropAction dropActionOf(USHORT operation);

// Runs a drag in place of the system's drag loop (the test hooks' drags); none: the system's.
using DragLoop = std::function<Qt::DropAction(QMimeData* data, Qt::DropActions allowed)>;
void setDragLoop(DragLoop loop);

}  // namespace pm
