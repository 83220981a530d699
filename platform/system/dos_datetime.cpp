// The local date and time, or a fixed clock that a test set.
#include <ctime>
#include <optional>

#include "platform/pmdos.h"

namespace {

std::optional<DATETIME>& fixedClock()
{
    static std::optional<DATETIME> clock;
    return clock;
}

}  // namespace

APIRET DosGetDateTime(DATETIME* pdt)
{
    if (!pdt)
        return ERROR_INVALID_PARAMETER;
    if (fixedClock()) {
        *pdt = *fixedClock();
        return NO_ERROR;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    if (!localtime_r(&now.tv_sec, &local))
        return ERROR_INVALID_PARAMETER;
    pdt->hours = static_cast<UCHAR>(local.tm_hour);
    pdt->minutes = static_cast<UCHAR>(local.tm_min);
    // A leap second shows as the last second of its minute.
    pdt->seconds = static_cast<UCHAR>(local.tm_sec > 59 ? 59 : local.tm_sec);
    pdt->hundredths = static_cast<UCHAR>(now.tv_nsec / 10000000);
    pdt->day = static_cast<UCHAR>(local.tm_mday);
    pdt->month = static_cast<UCHAR>(local.tm_mon + 1);
    pdt->year = static_cast<USHORT>(local.tm_year + 1900);
    pdt->timezone = static_cast<SHORT>(-local.tm_gmtoff / 60);
    pdt->weekday = static_cast<UCHAR>(local.tm_wday);
    return NO_ERROR;
}

void PmTestSetClock(const DATETIME* pdt)
{
    if (pdt)
        fixedClock() = *pdt;
    else
        fixedClock().reset();
}
