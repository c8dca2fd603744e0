#pragma once
// Where a frame's particle updates run: through the update jobs or on the thread that
// schedules them. Waking the workers costs that thread tens of microseconds, and beside busy
// threads the woken workers reach the jobs late (it then runs most of them itself while it
// waits) and take processor time from it: the jobs can cost it more than the updates would.
// Each way's cost to the scheduling thread per unit of work is kept as a running average; the
// jobs are taken when they are clearly the cheaper way, and every so often the other way, to
// see whether it became cheaper.
// The updates' results do not depend on the way. One thread uses an instance.

#include <cstddef>

class ParticleUpdatePlacement
{
public:
    static constexpr int kProbeInterval = 64;

    // Whether this frame's updates go through the jobs.
    bool ChooseJobs();
    // The scheduling thread's time for a frame's updates (through the jobs: the scheduling,
    // the kick and the waits for them) and the frame's work.
    void Record(bool throughJobs, double seconds, size_t work);

private:
    // Seconds per unit of work on the calling thread [0] and through the jobs [1]; below zero
    // before the first frame that way.
    double m_Cost[2] = {-1.0, -1.0};
    int m_Frames = 0;
};
