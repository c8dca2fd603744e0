#pragma once
// The host's clock behind the engine's GetTimeSinceStartup: seconds since the first reading
// (which is 0.0). Real: the system's boot-time clock (it keeps counting through suspend and
// does not move when the wall clock is set). Fixed: tick / rate, the headless host advancing one
// tick per frame. Replayed: a recorded source. Readings from any thread; the mode is chosen
// during start-up, before other threads read.

namespace HostClock
{
    double SecondsSinceStartup();

    void UseReal();
    // Ticks per second (30 unless the host asks another); the tick count starts at 0.
    void UseFixed(double ticksPerSecond);
    void AdvanceTick();
    // Moves the fixed clock on by seconds (a fraction of a tick allowed).
    void AdvanceSeconds(double seconds);
    typedef double (*Source)(void* userData);
    // Readings returned unchanged; null returns to the real clock.
    void UseReplayed(Source source, void* userData);

    // The real clock's reading whatever the mode (the window's run loop paces by it).
    double RealSecondsSinceStartup();

    // Seconds since the system booted (the real clock's time base).
    double SecondsSinceBoot();
}
