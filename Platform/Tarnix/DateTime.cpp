/*
 * Turns calendar parts into a count of 100 ns ticks and packs it with the kind into one 64-bit
 * word. New checks the parts before any arithmetic, because the helpers take a valid month for
 * granted.
 */
#include "Platform/Tarnix/Corlib.h"

#include "Platform/Tarnix/Exception.h"

namespace Tarnix
{
namespace
{
constexpr int64_t kTicksPerDay = DateTime::kTicksPerSecond * 86400;

bool IsLeapYear(int32_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 0001-01-01 to the first of the month.
int64_t DaysBefore(int32_t year, int32_t month)
{
    // Whole years gone by, with their leap days: for 1970 that is 1969 * 365 + 492 - 19 + 4 =
    // 719162 days.
    const int64_t previous = year - 1;
    int64_t days = previous * 365 + previous / 4 - previous / 100 + previous / 400;
    for (int32_t m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return days;
}
} // namespace

DateTime DateTime::New(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, DateTimeKind kind)
{
    // The month test must come before DaysInMonth, which indexes its table with month - 1. The
    // year limit keeps the ticks below 2^62, clear of the kind bits.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        RaiseNew(ArgumentOutOfRangeException::StaticClass(), "Year, Month, and Day parameters describe an un-representable DateTime.");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        RaiseNew(ArgumentOutOfRangeException::StaticClass(), "Hour, Minute, and Second parameters describe an un-representable DateTime.");
    if (kind != DateTimeKind::Unspecified && kind != DateTimeKind::Utc && kind != DateTimeKind::Local)
        RaiseWithParameter(ArgumentException::StaticClass(), "Invalid DateTimeKind value.", "kind");
    // DaysBefore already reaches the first of the month, hence day - 1.
    const int64_t ticks = (DaysBefore(year, month) + day - 1) * kTicksPerDay + (hour * 3600 + minute * 60 + second) * DateTime::kTicksPerSecond;
    DateTime date;
    date.m_DateData = static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << kKindShift);
    return date;
}
} // namespace Tarnix
