// Painting: the paint contexts WinBeginPaint hands out while a paint event runs, and the
// system colours.
#pragma once

#include <QColor>

#include "platform/pmwin.h"

class QPainter;

namespace pm {

HPS beginPaintContext(HWND hwnd, QPainter* painter);
void endPaintContext(HPS hps);
QColor systemColour(LONG colour);

}  // namespace pm
