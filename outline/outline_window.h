// The outline window's client ("PMTsyTree").
#pragma once

#include "platform/pmwin.h"

MRESULT OutlineWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
