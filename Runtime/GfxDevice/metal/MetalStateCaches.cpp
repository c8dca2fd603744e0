/*
 * Turns a descriptor into a state pointer by asking the cache of its kind, which has CopyDesc make
 * a heap copy for a descriptor it does not hold yet. The copy's address is cast to an opaque state
 * type and the header's functions cast it back, so the pointer must never be used as a real object
 * of that type.
 */
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

namespace
{
    template<class Desc>
    const Desc* CopyDesc(const Desc& desc)
    {
        void* memory = TRELM_MALLOC_ALIGNED(kMemGfxDevice, sizeof(Desc), alignof(Desc));
        // Copies padding too, since descriptors are told apart by their bytes.
        std::memcpy(memory, &desc, sizeof(Desc));
        return static_cast<const Desc*>(memory);
    }

    template<class Desc>
    void FreeDesc(const Desc* copy)
    {
        TRELM_FREE(kMemGfxDevice, const_cast<Desc*>(copy));
    }

    template<class Cache>
    void FreeCopies(Cache& cache)
    {
        cache.Clear([](auto copy) { FreeDesc(copy); });
    }
}

MetalStateCaches::MetalStateCaches() : m_Blend(kMemGfxDevice), m_Depth(kMemGfxDevice), m_Stencil(kMemGfxDevice), m_Raster(kMemGfxDevice) {}

// The caches hold plain pointers, so the copies are freed here, and every state pointer handed out
// dies with them.
MetalStateCaches::~MetalStateCaches()
{
    FreeCopies(m_Raster);
    FreeCopies(m_Stencil);
    FreeCopies(m_Depth);
    FreeCopies(m_Blend);
}

const DeviceBlendState* MetalStateCaches::Blend(const GfxBlendState& desc)
{
    return reinterpret_cast<const DeviceBlendState*>(m_Blend.Get(desc, &CopyDesc<GfxBlendState>));
}

const DeviceDepthState* MetalStateCaches::Depth(const GfxDepthState& desc)
{
    return reinterpret_cast<const DeviceDepthState*>(m_Depth.Get(desc, &CopyDesc<GfxDepthState>));
}

const DeviceStencilState* MetalStateCaches::Stencil(const GfxStencilState& desc)
{
    return reinterpret_cast<const DeviceStencilState*>(m_Stencil.Get(desc, &CopyDesc<GfxStencilState>));
}

const DeviceRasterState* MetalStateCaches::Raster(const GfxRasterState& desc)
{
    return reinterpret_cast<const DeviceRasterState*>(m_Raster.Get(desc, &CopyDesc<GfxRasterState>));
}
