/*
 * Holds one shared copy of the hooks; until the setter runs, each hook is null.
 */
#include "Runtime/Graphics/RenderTexture/RenderTextureCameraHooks.h"

namespace
{
    RenderTextureCameraHooks s_Hooks;
}

void SetRenderTextureCameraHooks(const RenderTextureCameraHooks& hooks)
{
    s_Hooks = hooks;
}

const RenderTextureCameraHooks& GetRenderTextureCameraHooks()
{
    return s_Hooks;
}
