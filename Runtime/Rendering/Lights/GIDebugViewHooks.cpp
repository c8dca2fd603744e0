/*
 * Keeps one global copy of the hooks, replaced whole when set.
 */
#include "Runtime/Rendering/Lights/GIDebugViewHooks.h"

namespace
{
    GIDebugViewHooks s_Hooks;
}

void SetGIDebugViewHooks(const GIDebugViewHooks& hooks)
{
    s_Hooks = hooks;
}

const GIDebugViewHooks& GetGIDebugViewHooks()
{
    return s_Hooks;
}
