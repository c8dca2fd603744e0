#include "Modules/ParticleSystem/System/ParticleUpdatePlacement.h"

bool ParticleUpdatePlacement::ChooseJobs()
{
    if (m_Cost[1] < 0.0)
        return true;
    if (m_Cost[0] < 0.0)
        return false;
    // The jobs also take the workers' processor time, which the averages leave out: they are
    // taken only when they save the scheduling thread a fifth.
    const bool jobsCheaper = m_Cost[1] * 1.25 <= m_Cost[0];
    m_Frames = (m_Frames + 1) % kProbeInterval;
    return m_Frames == 0 ? !jobsCheaper : jobsCheaper;
}

void ParticleUpdatePlacement::Record(bool throughJobs, double seconds, size_t work)
{
    if (work == 0 || !(seconds >= 0.0))
        return;
    const double cost = seconds / double(work);
    double& average = m_Cost[throughJobs ? 1 : 0];
    // A quarter for the new frame: one preempted frame does not turn the choice for long.
    average = average < 0.0 ? cost : average + (cost - average) * 0.25;
}
