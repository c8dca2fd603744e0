// DateTime from its parts: ticks checked against Python's datetime (days and seconds since
// 0001-01-01 times 10^7), the kind in the top bits, and parts no date has refused.
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tarnix;

namespace DateTimeTest
{
// The rows cover the first and last whole second New accepts and both century rules. Counting 1900
// as a leap year would put its row one day, 864000000000 ticks, too high; 2001-01-01 has 2000 full
// years behind it, so every leap term counts: 730000 + 500 - 20 + 5 = 730485 days.
TEST(DateTimeTests, PartsGiveTheTicksOfTheDate)
{
    const struct
    {
        int32_t year, month, day, hour, minute, second;
        int64_t ticks;
    } rows[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1900, 3, 1, 0, 0, 0, 599317056000000000},   // 1900 is no leap year
        {1970, 1, 1, 0, 0, 0, 621355968000000000},
        {2000, 2, 29, 12, 30, 15, 630874242150000000}, // 2000 is one
        {2001, 1, 1, 0, 0, 0, 631139040000000000},
        {9999, 12, 31, 23, 59, 59, 3155378975990000000},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.ticks, DateTime::New(row.year, row.month, row.day, row.hour, row.minute, row.second, DateTimeKind::Unspecified).GetTicks())
            << row.year << "-" << row.month << "-" << row.day;
    // Utc sets bit 62, so equal ticks here show that GetTicks masks the kind out.
    const DateTime utc = DateTime::New(2001, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    EXPECT_EQ(631139040000000000, utc.GetTicks());
    EXPECT_EQ(DateTimeKind::Utc, utc.GetKind());
    // Local is 2 and lands in bit 63; it reads back as 2 because the shift is on an unsigned word.
    EXPECT_EQ(DateTimeKind::Local, DateTime::New(2001, 1, 1, 0, 0, 0, DateTimeKind::Local).GetKind());
}

// Each row spoils a single part and leaves the others valid, so one range check answers for each.
// Kind 3 would fit in the two kind bits, so only the explicit test in New refuses it.
TEST(DateTimeTests, PartsNoDateHasRaise)
{
    const struct
    {
        // Wrapped so that the exception is raised inside RaisedClassName, not while the table is
        // being built.
        std::function<void()> call;
        const char* raised;
    } rows[] = {
        {[] { DateTime::New(2001, 2, 29, 0, 0, 0, DateTimeKind::Utc); }, "System.ArgumentOutOfRangeException"},
        {[] { DateTime::New(1900, 2, 29, 0, 0, 0, DateTimeKind::Utc); }, "System.ArgumentOutOfRangeException"},
        {[] { DateTime::New(0, 1, 1, 0, 0, 0, DateTimeKind::Utc); }, "System.ArgumentOutOfRangeException"},
        {[] { DateTime::New(10000, 1, 1, 0, 0, 0, DateTimeKind::Utc); }, "System.ArgumentOutOfRangeException"},
        {[] { DateTime::New(2000, 13, 1, 0, 0, 0, DateTimeKind::Utc); }, "System.ArgumentOutOfRangeException"},
        {[] { DateTime::New(2000, 1, 0, 0, 0, 0, DateTimeKind::Utc); }, "System.ArgumentOutOfRangeException"},
        {[] { DateTime::New(2000, 1, 1, 24, 0, 0, DateTimeKind::Utc); }, "System.ArgumentOutOfRangeException"},
        {[] { DateTime::New(2000, 1, 1, 0, 60, 0, DateTimeKind::Utc); }, "System.ArgumentOutOfRangeException"},
        {[] { DateTime::New(2000, 1, 1, 0, 0, -1, DateTimeKind::Utc); }, "System.ArgumentOutOfRangeException"},
        {[] { DateTime::New(2000, 1, 1, 0, 0, 0, static_cast<DateTimeKind>(3)); }, "System.ArgumentException"},
    };
    // Comparing names tells ArgumentException from ArgumentOutOfRangeException, which derives from
    // it.
    for (const auto& row : rows)
        EXPECT_EQ(row.raised, TarnixTest::RaisedClassName(row.call));
}
} // namespace DateTimeTest
