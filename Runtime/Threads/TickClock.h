#pragma once
// The engine's high-resolution clock: a monotonic tick counter and a nanoseconds-per-tick factor
// fixed at start-up. Code converts with the factor and never assumes one tick is one nanosecond.
// Any thread.

#include <cstdint>

// Monotonic ticks; the origin is arbitrary, so only differences mean anything.
uint64_t GetTimeSinceStartupTicks();

// Nanoseconds per tick.
double TicksToNanosecondsFactor();

// Nanoseconds, rounded to nearest.
uint64_t TicksToNanoseconds(uint64_t ticks);
double TicksToMilliseconds(uint64_t ticks);
double TicksToSeconds(uint64_t ticks);
