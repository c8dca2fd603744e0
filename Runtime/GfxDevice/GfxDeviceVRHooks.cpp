/*
 * Keeps one process-wide hook table; setting a default-constructed one uninstalls the hook.
 */
#include "Runtime/GfxDevice/GfxDeviceVRHooks.h"

namespace
{
    GfxDeviceVRHooks s_VRHooks;
}

void SetGfxDeviceVRHooks(const GfxDeviceVRHooks& hooks)
{
    s_VRHooks = hooks;
}

const GfxDeviceVRHooks& GetGfxDeviceVRHooks()
{
    return s_VRHooks;
}
