/*
 * Puts the device into a plain state for a full-screen copy and clears the bound colour target to
 * transparent black. Both functions go through the device's own state objects and record. An
 * invalidation, when asked for, comes before the sets, which then start from the reset state.
 */
#include "Runtime/GfxDevice/opengles/PresentStateGLES.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

void ApplyStateGLES(GfxDeviceGLES& device, bool invalidate)
{
    if (invalidate)
        device.InvalidateState();
    // Through the device's state objects, so that its record stays what GL holds.
    device.SetBlendState(device.CreateBlendState(GfxBlendState()));
    device.SetDepthState(device.CreateDepthState(GfxDepthState{false, kCompareDisabled}));
    device.SetStencilState(device.CreateStencilState(GfxStencilState()), 0);
    GfxRasterState raster;
    raster.cullMode = CullMode::Off;
    device.SetRasterState(device.CreateRasterState(raster));
    device.DisableScissor();
}

void ClearGLES(GfxDeviceGLES& device)
{
    const float transparent[4] = {0.f, 0.f, 0.f, 0.f};
    ClearWithState(device.GetApi(), device.GetState(), true, false, false, transparent, 0, 1, 1.0f);
}
