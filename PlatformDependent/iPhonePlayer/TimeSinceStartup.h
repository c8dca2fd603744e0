#pragma once
// The platform clock every time-manager, loading and input-event reading comes from: seconds
// since the first reading in the process (that first reading is 0.0), over the host's clock
// (real boot-time clock, the headless host's fixed clock, or a replayed one). Any thread; the
// entry makes the first reading before other threads start.

// Seconds (double); 0.0 on the first call in the process.
double GetTimeSinceStartup();
// Seconds since the system booted.
double IPhoneGetTimeSinceBoot();
// The entry's first reading.
void TrelmInitStartupTime();

// Tests and replays drive the clock by hand: while a source is set, its readings are returned
// unchanged. Null returns to the real clock (its origin stays the first call's). Set while no
// other thread reads the clock.
typedef double (*TimeSinceStartupSource)(void* userData);
void SetTimeSinceStartupSource(TimeSinceStartupSource source, void* userData);
