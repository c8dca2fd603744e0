#include "Modules/Physics/PhysxJobDispatcher.h"

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

namespace
{
void RunKitTask(void* userData)
{
    auto* task = static_cast<PhysicsKit::LightCpuTask*>(userData);
    task->Run();
    task->Release();
}
}

void PhysxJobDispatcher::SubmitTask(PhysicsKit::LightCpuTask& task)
{
    if (!GetJobQueue())
    {
        RunKitTask(&task);
        return;
    }
    JobFence fence;
    ScheduleJob(fence, &RunKitTask, &task);
}

uint32_t PhysxJobDispatcher::GetWorkerCount() const
{
    return uint32_t(GetJobQueueThreadCount()) + 1;
}
