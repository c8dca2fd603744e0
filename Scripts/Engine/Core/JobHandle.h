#pragma once
// Trelm.Jobs.JobHandle: what script code keeps of scheduled job work, laid out as the engine's
// job fence (the group and the version it completes at; null group: nothing to wait for).
// ScheduleBatchedJobs starts the jobs batched so far on the workers. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstddef>
#include <cstdint>

namespace Tarnix
{
class Image;
}

namespace Trelm::Jobs
{
struct JobHandle
{
    TARNIX_VALUE_TYPE(JobHandle)
    void* jobGroup;
    int32_t version;

    static void ScheduleBatchedJobs();
};
static_assert(sizeof(JobHandle) == 16 && offsetof(JobHandle, version) == 8, "the engine's job fence");

void RegisterJobHandle(Tarnix::Image* coreModule);
} // namespace Trelm::Jobs
