/*
 * Adjusts a render-target set-up in place so that memoryless surfaces neither load nor store, with
 * a warning for each action replaced. Colour targets are handled first, then depth, by the same
 * rule.
 */
#include "Runtime/GfxDevice/RenderSurface.h"

#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/RenderSurface"

namespace
{
    bool IsMemoryless(const RenderSurfaceBase* surface)
    {
        // Null counts as not memoryless, so empty colour slots and a missing depth surface are
        // skipped.
        return surface != nullptr && (surface->flags & kSurfaceMemoryless) != 0;
    }

    void WarnMemoryless(const char* message)
    {
        TRELM_WARNING("%s", message);
    }
}

void RenderTargetSetup::Init(RenderTargetSetup& setup)
{
    // The second bound keeps a colorCount above 8 from running past the arrays.
    for (uint32_t i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        if (!IsMemoryless(setup.color[i]))
            continue;
        // A clear needs no earlier contents and stays as it is.
        if (setup.colorLoadAction[i] == kLoadActionLoad)
        {
            setup.colorLoadAction[i] = kLoadActionDontCare;
            WarnMemoryless("Ignoring color surface load action as it is memoryless");
        }
        // Only the plain store is replaced; both resolving actions pass through unchanged.
        if (setup.colorStoreAction[i] == kStoreActionStore)
        {
            setup.colorStoreAction[i] = kStoreActionDontCare;
            WarnMemoryless("Ignoring color surface store action as it is memoryless");
        }
    }
    if (IsMemoryless(setup.depth))
    {
        if (setup.depthLoadAction == kLoadActionLoad)
        {
            setup.depthLoadAction = kLoadActionDontCare;
            WarnMemoryless("Ignoring depth surface load action as it is memoryless");
        }
        if (setup.depthStoreAction == kStoreActionStore)
        {
            setup.depthStoreAction = kStoreActionDontCare;
            WarnMemoryless("Ignoring depth surface store action as it is memoryless");
        }
    }
}
