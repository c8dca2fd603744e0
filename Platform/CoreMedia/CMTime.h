#pragma once
// Rational media times: value / timescale seconds, with flags for the invalid, the infinite and
// the indefinite. Plain values; any thread.

#include <cstdint>

typedef int64_t CMTimeValue;
typedef int32_t CMTimeScale;
typedef int64_t CMTimeEpoch;
typedef uint32_t CMTimeFlags;

enum : CMTimeFlags
{
    kCMTimeFlags_Valid = 1,
    kCMTimeFlags_HasBeenRounded = 2,
    kCMTimeFlags_PositiveInfinity = 4,
    kCMTimeFlags_NegativeInfinity = 8,
    kCMTimeFlags_Indefinite = 16,
};

struct CMTime
{
    CMTimeValue value;
    CMTimeScale timescale;
    CMTimeFlags flags;
    CMTimeEpoch epoch;
};
static_assert(sizeof(CMTime) == 24, "value, timescale, flags, epoch");

extern const CMTime kCMTimeZero;
extern const CMTime kCMTimeInvalid;
extern const CMTime kCMTimePositiveInfinity;
extern const CMTime kCMTimeNegativeInfinity;
extern const CMTime kCMTimeIndefinite;

inline bool CMTIME_IS_VALID(CMTime t) { return (t.flags & kCMTimeFlags_Valid) != 0; }
inline bool CMTIME_IS_INVALID(CMTime t) { return !CMTIME_IS_VALID(t); }
inline bool CMTIME_IS_POSITIVE_INFINITY(CMTime t) { return CMTIME_IS_VALID(t) && (t.flags & kCMTimeFlags_PositiveInfinity) != 0; }
inline bool CMTIME_IS_NEGATIVE_INFINITY(CMTime t) { return CMTIME_IS_VALID(t) && (t.flags & kCMTimeFlags_NegativeInfinity) != 0; }
inline bool CMTIME_IS_INDEFINITE(CMTime t) { return CMTIME_IS_VALID(t) && (t.flags & kCMTimeFlags_Indefinite) != 0; }
// Valid and neither infinite nor indefinite.
inline bool CMTIME_IS_NUMERIC(CMTime t)
{
    return (t.flags & (kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity | kCMTimeFlags_NegativeInfinity | kCMTimeFlags_Indefinite)) == kCMTimeFlags_Valid;
}

// timescale <= 0 gives kCMTimeInvalid.
CMTime CMTimeMake(CMTimeValue value, CMTimeScale timescale);
// seconds rounded to the nearest tick of preferredTimescale; NaN is invalid, the infinities and
// values past the 64-bit range are the infinities.
CMTime CMTimeMakeWithSeconds(double seconds, CMTimeScale preferredTimescale);
// NaN for an invalid or indefinite time, ±infinity for the infinities.
double CMTimeGetSeconds(CMTime time);
// -1, 0 or 1, exactly. Order: negative infinity < numeric times < positive infinity <
// indefinite < invalid (two invalid times are equal).
int32_t CMTimeCompare(CMTime a, CMTime b);
inline bool CMTimeEqual(CMTime a, CMTime b) { return CMTimeCompare(a, b) == 0; }
// Exact where the result fits; past the range an infinity of the sign. Invalid or indefinite in,
// the same out.
CMTime CMTimeAdd(CMTime a, CMTime b);
CMTime CMTimeSubtract(CMTime a, CMTime b);
CMTime CMTimeMultiply(CMTime time, int32_t multiplier);
// value * multiplier rounded to the time's own timescale (marked rounded when inexact).
CMTime CMTimeMultiplyByFloat64(CMTime time, double multiplier);
// The time in another timescale, rounded to the nearest tick.
CMTime CMTimeConvertScale(CMTime time, CMTimeScale newTimescale);
inline CMTime CMTimeMinimum(CMTime a, CMTime b) { return CMTimeCompare(a, b) <= 0 ? a : b; }
inline CMTime CMTimeMaximum(CMTime a, CMTime b) { return CMTimeCompare(a, b) >= 0 ? a : b; }

struct CMTimeRange
{
    CMTime start;
    CMTime duration;
};

extern const CMTimeRange kCMTimeRangeZero;
inline CMTimeRange CMTimeRangeMake(CMTime start, CMTime duration) { return CMTimeRange{ start, duration }; }
inline CMTime CMTimeRangeGetEnd(CMTimeRange range) { return CMTimeAdd(range.start, range.duration); }
// start <= time < start + duration.
bool CMTimeRangeContainsTime(CMTimeRange range, CMTime time);
