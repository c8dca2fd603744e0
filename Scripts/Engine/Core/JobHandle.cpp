/*
 * Describes the native JobHandle struct to the script runtime and forwards its one static method
 * to the engine through an internal call site.
 */
#include "Scripts/Engine/Core/JobHandle.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

namespace Trelm::Jobs
{
// Named, not anonymous: files compiled together must not meet each other's call sites.
namespace JobHandleCalls
{
// The text names the script method with its full signature, so it must change together with the
// C++ type beside it.
Tarnix::InternalCallSite<void()> s_ScheduleBatchedJobs("Trelm.Jobs.JobHandle::ScheduleBatchedJobs()");
} // namespace JobHandleCalls

void JobHandle::ScheduleBatchedJobs() { JobHandleCalls::s_ScheduleBatchedJobs(); }

void RegisterJobHandle(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace TrelmEngine::RegistrationHelpers;
    // jobGroup is a void* in C++, so FieldAs states its script type, IntPtr, explicitly.
    ClassBuilder<JobHandle>(core, "Trelm.Jobs", "JobHandle", kValueType)
        .FieldAs("jobGroup", &JobHandle::jobGroup, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Field("version", &JobHandle::version, FieldAttributes::Private)
        .Method("ScheduleBatchedJobs", &JobHandle::ScheduleBatchedJobs);
}
} // namespace Trelm::Jobs
