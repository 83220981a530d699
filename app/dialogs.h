// The statistics window (dialog 1002) and the About box (dialog 1000).
#pragma once

#include <string>

#include "platform/pmtypes.h"
#include "platform/pmwin.h"
#include "program/view_protocol.h"

MRESULT StatsDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The statistics window as the parts below the main window tell it what to show.
StatisticsListener StatisticsWindowListener();
MRESULT AboutDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// "yyyy/mm/dd  hh:mm:ss".
std::string StampText(const CDATE& date, const CTIME& time);
