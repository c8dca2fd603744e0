/*
 * Signals the end of a simulation step through an atomic flag that Prepare clears, Release sets
 * and Wait polls, so Prepare must come before each step.
 */
#include "Modules/Physics/CompletionTask.h"

#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Threads/CpuPause.h"

void CompletionTask::Release()
{
    LightCpuTask::Release();
    m_Done.store(true, std::memory_order_release);
}

void CompletionTask::Prepare(PhysicsKit::Scene& scene)
{
    m_Tm = scene.GetTaskManager();
    m_RefCount = 1;
    m_Cont = nullptr;
    m_Scene = &scene;
    m_Done.store(false, std::memory_order_relaxed);
}

void CompletionTask::Wait()
{
    while (!IsDone())
    {
        if (!ExecuteOneQueuedJob())
            CpuPause();
    }
}
