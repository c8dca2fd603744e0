/*
 * Overwrites the states a pass evaluated to with those the override's mask selects; a group whose
 * bit is clear, the stencil reference included, keeps the pass's values, so mask 0 changes
 * nothing.
 */
#include "Runtime/Shaders/RenderStateOverride.h"

#include "Runtime/Shaders/ShaderPassState.h"

void ApplyRenderStateOverride(const RenderStateOverride& override, ShaderDeviceStates& states, int& stencilReference)
{
    if ((override.mask & 0x1) != 0)
        states.blendState = override.blendState;
    if ((override.mask & 0x4) != 0)
        states.depthState = override.depthState;
    if ((override.mask & 0x2) != 0)
        states.rasterState = override.rasterState;
    if ((override.mask & 0x8) != 0)
    {
        states.stencilState = override.stencilState;
        stencilReference = override.stencilReference;
    }
}
