/*
 * Does arithmetic and ordering on rational times, mostly in 128-bit integers so that a 64-bit
 * value times a 32-bit timescale cannot overflow. Addition and subtraction share Sum, which works
 * directly on a common timescale, sends mixed timescales to FromRational and sends pairs with a
 * non-numeric time to NonNumericSum. Comparison ranks the special times first and cross-multiplies
 * only when both times are numeric. Results past the 64-bit range become an infinity of the
 * matching sign instead of wrapping.
 */
#include "Platform/CoreMedia/CMTime.h"

#include <cmath>
#include <limits>

const CMTime kCMTimeZero = { 0, 1, kCMTimeFlags_Valid, 0 };
// The flags alone tell the special times apart. Their timescale is 0, so the functions below test
// for a numeric time before they divide.
const CMTime kCMTimeInvalid = { 0, 0, 0, 0 };
const CMTime kCMTimePositiveInfinity = { 0, 0, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0 };
const CMTime kCMTimeNegativeInfinity = { 0, 0, kCMTimeFlags_Valid | kCMTimeFlags_NegativeInfinity, 0 };
const CMTime kCMTimeIndefinite = { 0, 0, kCMTimeFlags_Valid | kCMTimeFlags_Indefinite, 0 };
const CMTimeRange kCMTimeRangeZero = { kCMTimeZero, kCMTimeZero };

namespace
{
    typedef __int128 Wide;

    const Wide kMaxValue = std::numeric_limits<CMTimeValue>::max();
    const Wide kMinValue = std::numeric_limits<CMTimeValue>::min();

    // A rank for the non-numeric times: numeric ones sit between the infinities.
    int Rank(CMTime t)
    {
        // Validity comes first: kCMTimeInvalid has no flag set at all and would otherwise fall
        // through to the numeric rank.
        if (!CMTIME_IS_VALID(t))
            return 4;
        if ((t.flags & kCMTimeFlags_Indefinite) != 0)
            return 3;
        if ((t.flags & kCMTimeFlags_PositiveInfinity) != 0)
            return 2;
        if ((t.flags & kCMTimeFlags_NegativeInfinity) != 0)
            return 0;
        return 1;
    }

    // Euclid's algorithm on the magnitudes, so the result is not negative. Gcd(0, d) is d, which
    // lets FromRational turn a zero sum such as 0/18 into 0/1.
    Wide Gcd(Wide a, Wide b)
    {
        if (a < 0)
            a = -a;
        if (b < 0)
            b = -b;
        while (b != 0)
        {
            const Wide r = a % b;
            a = b;
            b = r;
        }
        return a;
    }

    // numerator / denominator seconds as a time: reduced until the timescale fits 32 bits and
    // the value 64, rounding when it must; an infinity when the value alone is out of range.
    CMTime FromRational(Wide numerator, Wide denominator, CMTimeFlags extra)
    {
        const Wide g = Gcd(numerator, denominator);
        if (g > 1)
        {
            numerator /= g;
            denominator /= g;
        }
        CMTimeFlags flags = kCMTimeFlags_Valid | extra;
        // Each pass halves both parts. 7/3000000000 cannot be reduced and its scale exceeds
        // 2147483647, so it becomes 4/1500000000 and is marked rounded.
        while (denominator > std::numeric_limits<CMTimeScale>::max())
        {
            // Halve the scale, rounding the value half away from zero.
            numerator = numerator >= 0 ? (numerator + 1) / 2 : (numerator - 1) / 2;
            denominator /= 2;
            flags |= kCMTimeFlags_HasBeenRounded;
        }
        // Tested after the reduction and the halving, since either can bring a large numerator
        // back into 64 bits.
        if (numerator > kMaxValue)
            return kCMTimePositiveInfinity;
        if (numerator < kMinValue)
            return kCMTimeNegativeInfinity;
        return CMTime{ CMTimeValue(numerator), CMTimeScale(denominator), flags, 0 };
    }

    // Result of an operation on two times that are not both numeric.
    CMTime NonNumericSum(CMTime a, CMTime b, bool subtract)
    {
        // The order of the tests sets the precedence: invalid wins over indefinite, and indefinite
        // over the infinities.
        if (!CMTIME_IS_VALID(a) || !CMTIME_IS_VALID(b))
            return kCMTimeInvalid;
        if (CMTIME_IS_INDEFINITE(a) || CMTIME_IS_INDEFINITE(b))
            return kCMTimeIndefinite;
        int signA = CMTIME_IS_POSITIVE_INFINITY(a) ? 1 : CMTIME_IS_NEGATIVE_INFINITY(a) ? -1 : 0;
        int signB = CMTIME_IS_POSITIVE_INFINITY(b) ? 1 : CMTIME_IS_NEGATIVE_INFINITY(b) ? -1 : 0;
        // Subtracting an infinity is adding the opposite one, so a single sign rule serves both
        // operations.
        if (subtract)
            signB = -signB;
        if (signA != 0 && signB != 0 && signA != signB)
            return kCMTimeInvalid; // infinity minus infinity
        // At least one sign is non-zero here: Sum calls this only when a time is not numeric, and
        // the invalid and indefinite ones have returned above. A finite operand does not change
        // the infinity.
        const int sign = signA != 0 ? signA : signB;
        return sign > 0 ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    }

    CMTime Sum(CMTime a, CMTime b, bool subtract)
    {
        if (!CMTIME_IS_NUMERIC(a) || !CMTIME_IS_NUMERIC(b))
            return NonNumericSum(a, b, subtract);
        // A result built from a rounded operand stays marked as rounded, even when this step is
        // exact.
        const CMTimeFlags rounded = (a.flags | b.flags) & kCMTimeFlags_HasBeenRounded;
        if (a.timescale == b.timescale)
        {
            // One scale: kept, as callers stepping through frames expect.
            const Wide value = subtract ? Wide(a.value) - b.value : Wide(a.value) + b.value;
            if (value > kMaxValue)
                return kCMTimePositiveInfinity;
            if (value < kMinValue)
                return kCMTimeNegativeInfinity;
            return CMTime{ CMTimeValue(value), a.timescale, kCMTimeFlags_Valid | rounded, 0 };
        }
        // Each product is below 2^95 in size, so the sum fits Wide too. 1/3 + 1/6 gives 6 + 3 = 9
        // over 18, which FromRational reduces to 1/2.
        const Wide left = Wide(a.value) * b.timescale;
        const Wide right = Wide(b.value) * a.timescale;
        return FromRational(subtract ? left - right : left + right, Wide(a.timescale) * b.timescale, rounded);
    }
}

CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale)
{
    if (timescale <= 0)
        return kCMTimeInvalid;
    return CMTime{ value, timescale, kCMTimeFlags_Valid, 0 };
}

CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale)
{
    if (std::isnan(seconds) || preferredTimescale <= 0)
        return kCMTimeInvalid;
    // std::round takes halves away from zero: 2.5 s at timescale 1 becomes 3 ticks, and -2.5 s
    // becomes -3.
    const double ticks = std::round(seconds * double(preferredTimescale));
    // 2^63 is the first double past the range.
    if (ticks >= 9223372036854775808.0)
        return kCMTimePositiveInfinity;
    // Strict, unlike the upper test, because -2^63 itself fits the value. Both tests must precede
    // the cast below, which is undefined for a double outside the 64-bit range.
    if (ticks < -9223372036854775808.0)
        return kCMTimeNegativeInfinity;
    CMTime result{ CMTimeValue(ticks), preferredTimescale, kCMTimeFlags_Valid, 0 };
    // Compares against the product as a double: 0.1 * 10 comes out as exactly 1.0 there, so that
    // time is not marked rounded.
    if (ticks != seconds * double(preferredTimescale))
        result.flags |= kCMTimeFlags_HasBeenRounded;
    return result;
}

double CMTimeGetSeconds(CMTime time)
{
    if (CMTIME_IS_NUMERIC(time))
        return double(time.value) / double(time.timescale);
    if (CMTIME_IS_POSITIVE_INFINITY(time))
        return std::numeric_limits<double>::infinity();
    if (CMTIME_IS_NEGATIVE_INFINITY(time))
        return -std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
}

int32_t CMTimeCompare(CMTime a, CMTime b)
{
    const int rankA = Rank(a), rankB = Rank(b);
    // Goes on only when both times are numeric. Two times of the same special rank, such as two
    // positive infinities, compare equal.
    if (rankA != rankB || rankA != 1)
        return rankA < rankB ? -1 : rankA > rankB ? 1 : 0;
    // Cross-multiplying keeps the order only while both timescales are positive, which CMTimeMake
    // ensures. 10/10 against 10240/10240 gives 102400 on both sides, hence 0.
    const Wide left = Wide(a.value) * b.timescale;
    const Wide right = Wide(b.value) * a.timescale;
    return left < right ? -1 : left > right ? 1 : 0;
}

CMTime CMTimeAdd(CMTime a, CMTime b)
{
    return Sum(a, b, false);
}

CMTime CMTimeSubtract(CMTime a, CMTime b)
{
    return Sum(a, b, true);
}

CMTime CMTimeMultiply(CMTime time, int32_t multiplier)
{
    if (!CMTIME_IS_NUMERIC(time))
    {
        if (!CMTIME_IS_VALID(time) || CMTIME_IS_INDEFINITE(time))
            return time;
        if (multiplier == 0)
            return kCMTimeInvalid; // infinity times zero
        // Equal signs give the positive infinity: negative infinity times -2 compares false with
        // false and so turns positive.
        const bool positive = CMTIME_IS_POSITIVE_INFINITY(time) == (multiplier > 0);
        return positive ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    }
    const Wide value = Wide(time.value) * multiplier;
    if (value > kMaxValue)
        return kCMTimePositiveInfinity;
    if (value < kMinValue)
        return kCMTimeNegativeInfinity;
    // Keeps the time's flags, so an earlier rounding mark survives the exact multiplication.
    return CMTime{ CMTimeValue(value), time.timescale, time.flags, 0 };
}

CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier)
{
    if (!CMTIME_IS_NUMERIC(time))
    {
        // A NaN multiplier makes even an indefinite time invalid; with any other multiplier an
        // indefinite time comes back unchanged.
        if (!CMTIME_IS_VALID(time) || CMTIME_IS_INDEFINITE(time) || std::isnan(multiplier))
            return CMTIME_IS_VALID(time) && !std::isnan(multiplier) ? time : kCMTimeInvalid;
        if (multiplier == 0.0)
            return kCMTimeInvalid;
        const bool positive = CMTIME_IS_POSITIVE_INFINITY(time) == (multiplier > 0.0);
        return positive ? kCMTimePositiveInfinity : kCMTimeNegativeInfinity;
    }
    if (std::isnan(multiplier))
        return kCMTimeInvalid;
    // Works in double, unlike CMTimeMultiply. 3/10 times 0.5 is 1.5 ticks, which becomes 2/10
    // marked as rounded.
    const double exact = double(time.value) * multiplier;
    const double ticks = std::round(exact);
    if (ticks >= 9223372036854775808.0)
        return kCMTimePositiveInfinity;
    if (ticks < -9223372036854775808.0)
        return kCMTimeNegativeInfinity;
    CMTime result{ CMTimeValue(ticks), time.timescale, time.flags, 0 };
    if (ticks != exact)
        result.flags |= kCMTimeFlags_HasBeenRounded;
    return result;
}

CMTime CMTimeConvertScale(CMTime time, CMTimeScale newTimescale)
{
    // A non-numeric time passes through whatever the new timescale is; a timescale of zero or less
    // invalidates only a numeric time.
    if (!CMTIME_IS_NUMERIC(time) || newTimescale <= 0)
        return CMTIME_IS_NUMERIC(time) ? kCMTimeInvalid : time;
    if (time.timescale == newTimescale)
        return time;
    const Wide scaled = Wide(time.value) * newTimescale;
    // Nearest tick, halves away from zero.
    const Wide half = time.timescale / 2;
    // Division truncates toward zero, so half a divisor is added away from zero first. For 1/3 at
    // timescale 10, scaled is 10 and half is 1, giving 11 / 3 = 3.
    const Wide value = scaled >= 0 ? (scaled + half) / time.timescale : (scaled - half) / time.timescale;
    if (value > kMaxValue)
        return kCMTimePositiveInfinity;
    if (value < kMinValue)
        return kCMTimeNegativeInfinity;
    CMTime result{ CMTimeValue(value), newTimescale, time.flags, 0 };
    // Multiplying back detects a lost remainder: 3 * 3 is 9, not 10, so 1/3 at timescale 10 is
    // marked rounded.
    if (value * time.timescale != scaled)
        result.flags |= kCMTimeFlags_HasBeenRounded;
    return result;
}

bool CMTimeRangeContainsTime(CMTimeRange range, CMTime time)
{
    // A zero duration contains nothing, because start and end coincide. An invalid time ranks
    // above every other and fails the second test.
    return CMTimeCompare(range.start, time) <= 0 && CMTimeCompare(time, CMTimeRangeGetEnd(range)) < 0;
}
