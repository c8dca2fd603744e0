#pragma once
// The Metal device's interned render states: each distinct blend, depth, stencil and raster
// descriptor is copied once, and the copy's address is the state object the engine holds (no
// Metal object is made until the state is applied). Byte-equal descriptors give the same
// pointer, so setting a state compares pointers. Copies live until the device dies. Any thread.

#include "Runtime/GfxDevice/GfxDeviceStateCache.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"

class DeviceBlendState;
class DeviceDepthState;
class DeviceStencilState;
class DeviceRasterState;

class MetalStateCaches
{
public:
    MetalStateCaches();
    ~MetalStateCaches();
    MetalStateCaches(const MetalStateCaches&) = delete;
    MetalStateCaches& operator=(const MetalStateCaches&) = delete;

    const DeviceBlendState* Blend(const GfxBlendState& desc);
    const DeviceDepthState* Depth(const GfxDepthState& desc);
    const DeviceStencilState* Stencil(const GfxStencilState& desc);
    const DeviceRasterState* Raster(const GfxRasterState& desc);

    // How many distinct descriptors each cache holds.
    size_t BlendCount() { return m_Blend.GetCount(); }
    size_t StencilCount() { return m_Stencil.GetCount(); }

private:
    GfxDeviceStateCache<GfxBlendState, const GfxBlendState*> m_Blend;
    GfxDeviceStateCache<GfxDepthState, const GfxDepthState*> m_Depth;
    GfxDeviceStateCache<GfxStencilState, const GfxStencilState*> m_Stencil;
    GfxDeviceStateCache<GfxRasterState, const GfxRasterState*> m_Raster;
};

// The descriptor a state object of the Metal device is a copy of.
inline const GfxBlendState* MetalBlendDesc(const DeviceBlendState* state) { return reinterpret_cast<const GfxBlendState*>(state); }
inline const GfxDepthState* MetalDepthDesc(const DeviceDepthState* state) { return reinterpret_cast<const GfxDepthState*>(state); }
inline const GfxStencilState* MetalStencilDesc(const DeviceStencilState* state) { return reinterpret_cast<const GfxStencilState*>(state); }
inline const GfxRasterState* MetalRasterDesc(const DeviceRasterState* state) { return reinterpret_cast<const GfxRasterState*>(state); }
