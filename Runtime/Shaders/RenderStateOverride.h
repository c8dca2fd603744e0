#pragma once
// States a render pipeline imposes on the passes it draws, over what each pass's own state
// block evaluates to: pass application (ShaderPass::ApplyPass) takes one when given. Any thread
// that applies passes.

#include <cstdint>

class DeviceBlendState;
class DeviceDepthState;
class DeviceRasterState;
class DeviceStencilState;
struct ShaderDeviceStates;

// Mask bit 0 the blend state, 1 the raster state, 2 the depth state, 3 the stencil state with its
// reference.
struct RenderStateOverride
{
    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    int32_t stencilReference = 0;
    int32_t mask = 0;
};

// Replaces the pass's states the override's mask selects.
void ApplyRenderStateOverride(const RenderStateOverride& override, ShaderDeviceStates& states, int& stencilReference);
