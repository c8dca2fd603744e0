#include "Runtime/GfxDevice/GfxDeviceTextureHooks.h"

namespace
{
    GfxDeviceTextureHooks s_Hooks;
}

void SetGfxDeviceTextureHooks(const GfxDeviceTextureHooks& hooks)
{
    s_Hooks = hooks;
}

const GfxDeviceTextureHooks& GetGfxDeviceTextureHooks()
{
    return s_Hooks;
}
