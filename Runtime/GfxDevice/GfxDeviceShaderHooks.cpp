/*
 * Keeps one process-wide hook table, replaced as a whole and read by reference.
 */
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"

namespace
{
    GfxDeviceShaderHooks s_Hooks;
}

void SetGfxDeviceShaderHooks(const GfxDeviceShaderHooks& hooks)
{
    s_Hooks = hooks;
}

const GfxDeviceShaderHooks& GetGfxDeviceShaderHooks()
{
    return s_Hooks;
}
