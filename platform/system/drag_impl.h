// The parts of drag and drop the widgets share: what a drag carries and what a receiver is
// told of it.
#pragma once

#include <Qt>

#include "platform/pmdrag.h"

class QMimeData;

namespace pm {

QMimeData* dragMimeData(const DRAGBLOCK* blocks, ULONG count, const char* text);
DRAGINFO dragInfoFor(const QMimeData* data, Qt::DropActions allowed, Qt::KeyboardModifiers keys, POINTL pt);
Qt::DropAction dropActionOf(USHORT operation);

}  // namespace pm
