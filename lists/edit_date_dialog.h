// The to-do list's Edit Date dialog (resource 3000): a modal dialog with year, month and day
// spin buttons that edits one date through its request.
#pragma once

#include "platform/pmwin.h"

struct DateEditRequest {
    char title[80];  // the dialog's title
    CDATE* date;     // read when the dialog opens, written on OK
};

constexpr ULONG EDIT_DATE_DIALOG_ID = 3000;
constexpr ULONG EDIT_DATE_YEAR_ID = 3001;
constexpr ULONG EDIT_DATE_MONTH_ID = 3002;
constexpr ULONG EDIT_DATE_DAY_ID = 3003;
constexpr USHORT EDIT_DATE_CMD_OK = 997;
constexpr USHORT EDIT_DATE_CMD_CANCEL = 998;

constexpr LONG EDIT_DATE_FIRST_YEAR = 1900;
constexpr LONG EDIT_DATE_LAST_YEAR = 3000;

// Days of the month in the Gregorian calendar; a month outside 1 to 12 has 31.
LONG DaysInMonth(LONG month, LONG year);

// WinDlgBox's result: TRUE when OK wrote the date, FALSE for Cancel.
MRESULT EditDateDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
