#include "Runtime/Rendering/Cameras/EngineRenderHooks.h"

namespace
{
    constinit EngineRenderHooks s_Hooks;
}

EngineRenderHooks& GetEngineRenderHooks()
{
    return s_Hooks;
}

void InvokeEngineRenderHooks()
{
    // Read each slot when it runs: the first hook may change the second.
    if (s_Hooks.first != nullptr)
        s_Hooks.first();
    if (s_Hooks.second != nullptr)
        s_Hooks.second();
}
