// Shared memory blocks and the date and time.
#include <ctime>
#include <gtest/gtest.h>

#include "platform/pmdos.h"

namespace {

// Checks the shared memory calls and the date and time call by their return codes as well as their
// results. The memory tests ask for blocks with these flags and expect a query to report the same
// flags back. The clock test first reads a fixed test clock, then hands back the real one with a
// null pointer; without that step the comparison with system time would fail.
constexpr ULONG kClipFlags = PAG_COMMIT | PAG_WRITE | OBJ_GIVEABLE | OBJ_GETTABLE;

TEST(DosSharedMem, BlocksKnowTheirExactSize)
{
    PVOID p = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&p, nullptr, 102, kClipFlags), NO_ERROR);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DosGetSharedMem(p, PAG_WRITE), NO_ERROR);
    ULONG size = 0, flags = 0;
    EXPECT_EQ(DosQueryMem(p, &size, &flags), NO_ERROR);
    // The size asked for comes back, not one rounded up to whole memory pages.
    EXPECT_EQ(size, 102u);
    EXPECT_EQ(flags, kClipFlags);
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (ULONG i = 0; i < size; ++i)
        ASSERT_EQ(bytes[i], 0) << "committed blocks start zeroed";
    EXPECT_EQ(DosFreeMem(p), NO_ERROR);
    // Once freed, the address is unknown to both calls.
    EXPECT_EQ(DosFreeMem(p), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosQueryMem(p, &size, nullptr), ERROR_INVALID_ADDRESS);
}

TEST(DosSharedMem, BadRequestsAreRefused)
{
    // Starts out non-null, so the null seen below must have been written by the refused call.
    PVOID p = reinterpret_cast<PVOID>(1);
    EXPECT_EQ(DosAllocSharedMem(&p, "\\SHAREMEM\\NAMED", 10, kClipFlags), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(DosAllocSharedMem(&p, nullptr, 0, kClipFlags), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DosAllocSharedMem(&p, nullptr, 0xFFFFFFFFu, kClipFlags), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(p, nullptr);
    int local = 0;
    EXPECT_EQ(DosGetSharedMem(&local, PAG_WRITE), ERROR_INVALID_ADDRESS);
    EXPECT_EQ(DosFreeMem(&local), ERROR_INVALID_ADDRESS);
}

TEST(DosDateTime, ComesFromTheLocalClockOrTheTestClock)
{
    DATETIME fixed{};
    fixed.hours = 23;
    fixed.minutes = 59;
    fixed.seconds = 58;
    fixed.day = 29;
    fixed.month = 2;
    fixed.year = 1996;
    fixed.weekday = 4;
    PmTestSetClock(&fixed);
    DATETIME dt{};
    ASSERT_EQ(DosGetDateTime(&dt), NO_ERROR);
    EXPECT_EQ(dt.year, 1996);
    EXPECT_EQ(dt.month, 2);
    EXPECT_EQ(dt.day, 29);
    EXPECT_EQ(dt.hours, 23);
    EXPECT_EQ(dt.seconds, 58);
    EXPECT_EQ(dt.weekday, 4);

    PmTestSetClock(nullptr);
    // The clock the code reads: time() reads a coarser one that can lag it by a tick.
    auto realtime = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec;
    };
    const time_t before = realtime();
    ASSERT_EQ(DosGetDateTime(&dt), NO_ERROR);
    tm local{};
    // tm counts years from 1900 and months from 0: 1996 becomes 96, February becomes 1.
    local.tm_year = dt.year - 1900;
    local.tm_mon = dt.month - 1;
    local.tm_mday = dt.day;
    local.tm_hour = dt.hours;
    local.tm_min = dt.minutes;
    local.tm_sec = dt.seconds;
    // The zone the date came with, so that an hour the clocks go back over reads once.
    const time_t read = timegm(&local) + dt.timezone * 60;
    // The reading must fall between two looks at the same clock, in whole seconds.
    EXPECT_LE(before, read);
    EXPECT_LE(read, realtime());
    EXPECT_EQ(dt.weekday, local.tm_wday) << "timegm worked out the weekday of that date";
    EXPECT_LT(dt.hundredths, 100);
    EXPECT_EQ(DosGetDateTime(nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
