#include "Platform/Tarnix/Runtime.h"

#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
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
    GC_INIT();
    // Engine threads register themselves explicitly from their start routine.
    GC_allow_register_threads();
    RegisterCorlib();
    String::Empty();
    CreateOutOfMemoryException();
    s_Initialized = true;
    return VerifyMetadata();
}

bool IsInitialized()
{
    return s_Initialized;
}
} // namespace Tarnix
