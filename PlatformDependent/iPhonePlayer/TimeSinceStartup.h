#pragma once
// The platform clock every time-manager and input-event reading comes from: seconds since the
// first reading in the process (that first reading is 0), monotonic. Main thread.

// Seconds (double); 0 on the first call in the process.
double GetTimeSinceStartup();

// Tests and the headless player drive the clock by hand: while a source is set, its readings are
// returned unchanged. Null restores the monotonic clock (its origin stays the first call's).
typedef double (*TimeSinceStartupSource)(void* userData);
void SetTimeSinceStartupSource(TimeSinceStartupSource source, void* userData);
