// Window timers on Qt timers: one per window and id.
#include <QTimer>
#include <map>
#include <utility>

#include "platform/pmwin.h"

namespace {

std::map<std::pair<HWND, ULONG>, QTimer*>& timers()
{
    static std::map<std::pair<HWND, ULONG>, QTimer*> all;
    return all;
}

}  // namespace

ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG timeout)
{
    if (!WinIsWindow(hab, hwnd))
        return 0;
    auto key = std::make_pair(hwnd, idTimer);
    // Indexing creates a null entry for a new key, so this reference serves both a first start and
    // a restart; the assignment below fills the map itself.
    QTimer*& timer = timers()[key];
    if (!timer) {
        timer = new QTimer;
        // The timer is its own context object, so the connection ends with it. When its window is
        // gone, the next tick removes the entry.
        QObject::connect(timer, &QTimer::timeout, timer, [key, hab] {
            if (!WinIsWindow(hab, key.first)) {
                WinStopTimer(hab, key.first, key.second);
                return;
            }
            WinSendMsg(key.first, WM_TIMER, MPFROMLONG(key.second), nullptr);
        });
    }
    // Restarts a running timer with the new interval.
    timer->start(static_cast<int>(timeout));
    return idTimer ? idTimer : 1;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer)
{
    auto it = timers().find(std::make_pair(hwnd, idTimer));
    if (it == timers().end())
        return FALSE;
    it->second->stop();
    it->second->deleteLater();  // the timer may be the sender of the signal being served
    timers().erase(it);
    return TRUE;
}
