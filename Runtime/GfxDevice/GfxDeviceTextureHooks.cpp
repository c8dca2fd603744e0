/*
 * Keeps one process-wide hook table, which each set replaces whole and readers see by reference.
 */
#include "Runtime/GfxDevice/GfxDeviceTextureHooks.h"

namespace
{
    GfxDeviceTextureHooks s_TextureHooks;
}

void SetGfxDeviceTextureHooks(const GfxDeviceTextureHooks& hooks)
{
    s_TextureHooks = hooks;
}

const GfxDeviceTextureHooks& GetGfxDeviceTextureHooks()
{
    return s_TextureHooks;
}
