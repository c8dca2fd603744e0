#include "Platform/Tarnix/Runtime.h"

#include "Platform/Tarnix/CollectorInternal.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Domain.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"

#include <gc/gc.h>

namespace Tarnix
{
namespace
{
bool s_Initialized = false;
} // namespace

bool Initialize()
{
    if (s_Initialized)
        return true;
    // Finalisers run only when the main thread pumps them (Finalizers::RunPending).
    GC_set_finalize_on_demand(1);
    InstallStaticRootsFilter();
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
