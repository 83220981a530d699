// The statistics window (dialog 1002) and the About box (dialog 1000).
#pragma once

#include <string>

#include "platform/pmtypes.h"
#include "platform/pmwin.h"

MRESULT StatsDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT AboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// "yyyy/mm/dd  hh:mm:ss".
std::string StampText(const CDATE& date, const CTIME& time);
