#include "Platform/Tarnix/Runtime.h"

#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"

#include <gc/gc.h>

#include <sched.h>
#include <cstdlib>

namespace Tarnix
{
namespace
{
bool s_Initialized = false;

// Parallel marking on the processors this process may run on. The collector counts every online
// one, so a process pinned to a few cores would start a marker for each core it cannot use, and
// wait for each to get a turn before it goes on. GC_MARKERS and GC_NPROCS, when set, still decide.
void SizeMarkersToAllowedProcessors()
{
    if (std::getenv("GC_MARKERS") != nullptr || std::getenv("GC_NPROCS") != nullptr)
        return;
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        GC_set_markers_count(static_cast<unsigned>(CPU_COUNT(&allowed)));
}
} // namespace

bool Initialize()
{
    if (s_Initialized)
        return true;
    // Finalisers run only when the main thread pumps them (Finalizers::RunPending).
    GC_set_finalize_on_demand(1);
    InstallStaticRootsFilter();
    SizeMarkersToAllowedProcessors();
    GC_INIT();
    // Engine threads register themselves explicitly from their start routine.
    GC_allow_register_threads();
    RegisterCorlib();
    String::Empty();
    CreateOutOfMemoryException();
    s_Initialized = true;
    AttachMainThread();
    SealInternalCalls();
    return VerifyMetadata();
}

bool IsInitialized()
{
    return s_Initialized;
}
} // namespace Tarnix
