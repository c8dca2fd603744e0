/*
 * Checks the time functions against worked values: conversion from seconds, ordering, arithmetic
 * at the 64-bit limits and range containment. The tests share no state. Results are checked by
 * value and timescale where the representation matters, and through CMTimeCompare where only the
 * instant does, so a fault in CMTimeCompare can also fail the arithmetic test.
 */
#include "Platform/CoreMedia/CMTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    TEST(CMTimeTests, MakeWithSecondsRoundsToTheTimescale)
    {
        // rounded is the expected state of the rounding flag. -1.5 s at timescale 2 is exactly -3
        // ticks, so a negative input alone must not set it.
        struct Case { double seconds; CMTimeScale scale; CMTimeValue value; bool rounded; };
        const Case cases[] = {
            { 2.7, 1, 3, true },      // whole seconds: the video player's seekTo:
            { 2.4, 1, 2, true },
            { 1.0, 600, 600, false },
            { 0.1, 10, 1, false },
            { -1.5, 2, -3, false },
        };
        for (const Case& c : cases)
        {
            const CMTime t = CMTimeMakeWithSeconds(c.seconds, c.scale);
            EXPECT_EQ(t.value, c.value) << c.seconds;
            EXPECT_EQ(t.timescale, c.scale);
            EXPECT_EQ((t.flags & kCMTimeFlags_HasBeenRounded) != 0, c.rounded) << c.seconds;
        }
        EXPECT_FALSE(CMTIME_IS_VALID(CMTimeMakeWithSeconds(std::nan(""), 600)));
        // 1e300 * 600 is still a finite double, so the infinity comes from the range check and not
        // from overflow in the multiplication.
        EXPECT_TRUE(CMTIME_IS_POSITIVE_INFINITY(CMTimeMakeWithSeconds(1e300, 600)));
        EXPECT_TRUE(CMTIME_IS_NEGATIVE_INFINITY(CMTimeMakeWithSeconds(-1e300, 600)));
        EXPECT_FALSE(CMTIME_IS_VALID(CMTimeMake(1, 0)));
    }

    TEST(CMTimeTests, CompareIsExactAcrossTimescalesAndOrdersTheSpecialTimes)
    {
        // 1/3 s against 333333333/1e9 s: a double comparison would call them close; exactly,
        // the first is larger.
        EXPECT_EQ(CMTimeCompare(CMTimeMake(1, 3), CMTimeMake(333333333, 1000000000)), 1);
        EXPECT_EQ(CMTimeCompare(CMTimeMake(10, 10), CMTimeMake(10240, 10240)), 0);
        // Values near the 64-bit ends multiply without overflow.
        const CMTimeValue big = std::numeric_limits<CMTimeValue>::max();
        // The same value at a larger timescale is a shorter time. The cross products are near
        // 2^93, which 64 bits could not hold.
        EXPECT_EQ(CMTimeCompare(CMTimeMake(big, 1000000000), CMTimeMake(big, 999999999)), -1);

        // Listed in ascending order, so the indices alone predict every result. The pairs with i
        // equal to j check that each special time equals itself.
        const CMTime order[] = { kCMTimeNegativeInfinity, CMTimeMake(-5, 1), kCMTimeZero, CMTimeMake(1, 1000), kCMTimePositiveInfinity,
            kCMTimeIndefinite, kCMTimeInvalid };
        for (size_t i = 0; i < std::size(order); ++i)
            for (size_t j = 0; j < std::size(order); ++j)
                EXPECT_EQ(CMTimeCompare(order[i], order[j]), i < j ? -1 : i > j ? 1 : 0) << i << " " << j;
    }

    TEST(CMTimeTests, ArithmeticKeepsExactValuesAndSaturatesToTheInfinities)
    {
        const CMTime sum = CMTimeAdd(CMTimeMake(1, 10), CMTimeMake(2, 10));
        EXPECT_EQ(sum.value, 3);
        EXPECT_EQ(sum.timescale, 10);
        // Different timescales take the path through FromRational: 9/18 reduces to 1/2.
        const CMTime mixed = CMTimeAdd(CMTimeMake(1, 3), CMTimeMake(1, 6));
        EXPECT_EQ(CMTimeCompare(mixed, CMTimeMake(1, 2)), 0);
        // 1/2 - 3/4 is 4 - 6 = -2 over 8, reduced to -1/4; this covers a negative numerator in the
        // reduction.
        EXPECT_EQ(CMTimeCompare(CMTimeSubtract(CMTimeMake(1, 2), CMTimeMake(3, 4)), CMTimeMake(-1, 4)), 0);
        // One tick past the largest value, on the path where both timescales are equal.
        EXPECT_TRUE(CMTIME_IS_POSITIVE_INFINITY(CMTimeAdd(CMTimeMake(std::numeric_limits<CMTimeValue>::max(), 1), CMTimeMake(1, 1))));
        EXPECT_TRUE(CMTIME_IS_INVALID(CMTimeSubtract(kCMTimePositiveInfinity, kCMTimePositiveInfinity)));
        EXPECT_TRUE(CMTIME_IS_POSITIVE_INFINITY(CMTimeAdd(kCMTimePositiveInfinity, CMTimeMake(-100, 1))));

        EXPECT_EQ(CMTimeMultiply(CMTimeMake(3, 10), 4).value, 12);
        // Half the largest value times -3 is about -1.5 * 2^63, below the smallest 64-bit value.
        EXPECT_TRUE(CMTIME_IS_NEGATIVE_INFINITY(CMTimeMultiply(CMTimeMake(std::numeric_limits<CMTimeValue>::max() / 2, 1), -3)));
        EXPECT_TRUE(CMTIME_IS_NEGATIVE_INFINITY(CMTimeMultiply(kCMTimePositiveInfinity, -1)));

        const CMTime half = CMTimeMultiplyByFloat64(CMTimeMake(3, 10), 0.5);
        EXPECT_EQ(half.value, 2); // 1.5 ticks rounds away from zero
        EXPECT_EQ(half.timescale, 10);
        EXPECT_NE(half.flags & kCMTimeFlags_HasBeenRounded, 0u);
        // 4 ticks times 0.25 is exactly 1 tick, so no rounding may be reported.
        EXPECT_EQ(CMTimeMultiplyByFloat64(CMTimeMake(4, 10), 0.25).flags & kCMTimeFlags_HasBeenRounded, 0u);
        EXPECT_TRUE(CMTIME_IS_INVALID(CMTimeMultiplyByFloat64(CMTimeMake(1, 1), std::nan(""))));

        EXPECT_DOUBLE_EQ(CMTimeGetSeconds(CMTimeMake(3, 4)), 0.75);
        EXPECT_TRUE(std::isnan(CMTimeGetSeconds(kCMTimeInvalid)));
        EXPECT_TRUE(std::isinf(CMTimeGetSeconds(kCMTimePositiveInfinity)));
        // 1/3 s is 3.33 ticks of a tenth, and the nearest tick is 3.
        EXPECT_EQ(CMTimeConvertScale(CMTimeMake(1, 3), 10).value, 3);
    }

    TEST(CMTimeTests, RangeHoldsItsStartButNotItsEnd)
    {
        const CMTimeRange range = CMTimeRangeMake(CMTimeMake(1, 1), CMTimeMake(2, 1));
        EXPECT_TRUE(CMTimeRangeContainsTime(range, CMTimeMake(1, 1)));
        // The range covers 1 s up to 3 s. 2.999 s is one millisecond inside, in a timescale other
        // than the range's own.
        EXPECT_TRUE(CMTimeRangeContainsTime(range, CMTimeMake(2999, 1000)));
        EXPECT_FALSE(CMTimeRangeContainsTime(range, CMTimeMake(3, 1)));
        // Invalid sorts after every valid time, so it passes the start test and fails the end
        // test.
        EXPECT_FALSE(CMTimeRangeContainsTime(range, kCMTimeInvalid));
    }
}
