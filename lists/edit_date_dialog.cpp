#include "lists/edit_date_dialog.h"

#include <algorithm>

#include "platform/pmdlg.h"
#include "storage/node.h"

namespace {

// The 0 as buffer length asks for the value as a number instead of text. The last argument says
// whether the query may also rewrite the field.
LONG valueOf(HWND dlg, ULONG id, USHORT how)
{
    LONG value = 0;
    WinSendDlgItemMsg(dlg, id, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, how));
    return value;
}

void setSpin(HWND dlg, ULONG id, LONG low, LONG high, LONG value)
{
    // The limits go first, so the value is judged against the new range. The message takes the
    // high limit before the low one.
    WinSendDlgItemMsg(dlg, id, SPBM_SETLIMITS, MPFROMLONG(high), MPFROMLONG(low));
    WinSendDlgItemMsg(dlg, id, SPBM_SETCURRENTVALUE, MPFROMLONG(value), nullptr);
}

// After a change of the year, the month or the day, the day cannot pass the end of the month
// shown: the spin button keeps its value inside the new limits, so a day past the end comes
// down to it.
void limitDay(HWND dlg, USHORT how)
{
    const LONG days = DaysInMonth(valueOf(dlg, EDIT_DATE_MONTH_ID, how), valueOf(dlg, EDIT_DATE_YEAR_ID, how));
    WinSendDlgItemMsg(dlg, EDIT_DATE_DAY_ID, SPBM_SETLIMITS, MPFROMLONG(days), MPFROMLONG(1));
}

void init(HWND dlg, DateEditRequest* request)
{
    WinSetWindowPtr(dlg, QWL_USER, request);
    CDATE start{};
    if (request && request->date)
        start = *request->date;
    if (start.year == 0)
        StampNow(&start, nullptr);
    if (request)
        WinSetWindowText(dlg, request->title);
    // A stored date outside the usual limits (an old year, a damaged day) is shown as it is,
    // so that OK without a change writes back what was stored; the limits take it in.
    const LONG year = start.year, month = start.month, day = start.day;
    setSpin(dlg, EDIT_DATE_YEAR_ID, std::min(EDIT_DATE_FIRST_YEAR, year), std::max(EDIT_DATE_LAST_YEAR, year), year);
    setSpin(dlg, EDIT_DATE_MONTH_ID, std::min(LONG{1}, month), std::max(LONG{12}, month), month);
    setSpin(dlg, EDIT_DATE_DAY_ID, std::min(LONG{1}, day), std::max(DaysInMonth(month, year), day), day);
}

// Writes what the spin buttons show: a change of the month or the day already brought the
// day inside the month, and typing cannot pass the day's limit.
void ok(HWND dlg)
{
    auto* request = static_cast<DateEditRequest*>(WinQueryWindowPtr(dlg, QWL_USER));
    const LONG year = valueOf(dlg, EDIT_DATE_YEAR_ID, SPBQ_UPDATEIFVALID);
    const LONG month = valueOf(dlg, EDIT_DATE_MONTH_ID, SPBQ_UPDATEIFVALID);
    const LONG day = valueOf(dlg, EDIT_DATE_DAY_ID, SPBQ_UPDATEIFVALID);
    if (request && request->date) {
        request->date->year = static_cast<USHORT>(year);
        request->date->month = static_cast<UCHAR>(month);
        request->date->day = static_cast<UCHAR>(day);
    }
    WinDismissDlg(dlg, TRUE);
}

}  // namespace

LONG DaysInMonth(LONG month, LONG year)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2: {
        // So 1900 has 28 days in February, while 2000 and 2024 have 29.
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    default:
        return 31;
    }
}

MRESULT EditDateDialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        init(hwnd, static_cast<DateEditRequest*>(PVOIDFROMMP(mp2)));
        // FALSE tells the system that the focus was not moved, so it sets the default one.
        return MRFROMLONG(FALSE);
    case WM_CONTROL: {
        const USHORT id = SHORT1FROMMP(mp1);
        // The fields are read without being updated, so text that is still being typed is not
        // rewritten.
        if (SHORT2FROMMP(mp1) == SPBN_CHANGE &&
            (id == EDIT_DATE_YEAR_ID || id == EDIT_DATE_MONTH_ID || id == EDIT_DATE_DAY_ID))
            limitDay(hwnd, SPBQ_DONOTUPDATE);
        return MRFROMLONG(0);
    }
    case WM_COMMAND:
        // Every other command, Escape's DID_CANCEL included, leaves the dialog open.
        switch (SHORT1FROMMP(mp1)) {
        case EDIT_DATE_CMD_OK:
            ok(hwnd);
            break;
        case EDIT_DATE_CMD_CANCEL:
            WinDismissDlg(hwnd, FALSE);
            break;
        default:
            break;
        }
        return MRFROMLONG(0);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
